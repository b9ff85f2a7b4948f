#pragma once
// What lies at a store's path before SQLite opens it: the database file and its -journal and -wal,
// read as bytes before anything can change them, and whether each side file belongs to the file.
//
// SQLite applies a side file as soon as a connection first reads the database, whatever wrote it:
// it plays a hot -journal back into the file and reads pages from a -wal in place of the file's
// own; beside an empty file it deletes both. Neither names the database it was written for, so a
// side file is judged by what it holds:
// - A -journal belongs when the file is in rollback mode and the journal's copy of page 1 is the
//   file's page 1 from before the cut-off write: the same page, or one whose change counter the
//   write had already raised by one, with the fixed fields of the header alike. Every write in
//   rollback mode raises that counter, so page 1 is in every journal, synced before the file is
//   touched; a journal of an older write, of another file or of nothing fails the test. A file in
//   WAL mode writes no journal at all.
// - A -wal that SQLite would not read (a broken header, pages of another size) or would delete
//   (beside an empty file) cannot hold a save of this file, and one with commits beside a file in
//   rollback mode was not written for it (such a file keeps no log). For a store that puts page 1 in every
//   write (the settings store does, and page 1 carries its own number), the newest committed copy
//   of page 1 in the log must follow from the file's as a journal's must. Beyond that the store
//   judges: a -wal does not belong when the file with it fails the checks while the file alone passes.
// A side file that does not belong is set aside under its own name, so the file is opened as found.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

class FoundFiles {
public:
    // Reads `file` and its side files; an absent (or unreadable) one stays empty.
    static FoundFiles Read(const std::filesystem::path& file);
    // The URI that opens `file` as it lies, for reading only ("file:...?immutable=1", the path
    // percent-encoded): SQLite then looks at no side file or lock and creates nothing beside it.
    static std::string ImmutableUri(const std::filesystem::path& file);

    // The moment as it goes into the names of files set aside: "YYYYMMDD-HHMMSS", local time.
    static std::string Stamp(std::chrono::system_clock::time_point when);

    std::filesystem::path file;
    std::optional<std::string> db, journal, wal;

    // What lies at the path. SQLite takes any file shorter than its header for a new, empty
    // database and would write its own over it, so such a file is NotSqlite. One that exists but
    // cannot be read counts as Sqlite: SQLite then says what is wrong with it.
    enum class Kind { Missing, Empty, NotSqlite, Sqlite };
    Kind kind() const;
    // For NotSqlite: "not a database: N bytes without SQLite's header".
    std::string NotSqliteReason() const;

    // Renames the file and its -wal, -shm and -journal to an unused "<file>.damaged-<stamp>[-n]"
    // (an earlier damaged copy is never overwritten). Nullopt and `error` when it cannot.
    std::optional<std::filesystem::path> SetAsideAsDamaged(const std::string& stamp, std::string& error) const;

    // Why the -journal is not the rollback journal of a cut-off write to this file; empty when it is,
    // when there is none, or one SQLite never plays (empty, or its first byte 0: not yet synced), or
    // when the file is not an SQLite file at all (then the file is damage, set aside with its side
    // files as they are).
    std::string JournalMismatch() const;
    // Why the -wal is not a log of this file; empty when it may be, when there is none, an empty one
    // or one without a commit SQLite would read, or when the file is not an SQLite file.
    std::string WalMismatch(bool page1InEveryWrite) const;

    // Renames the side file `suffix` ("-journal", "-wal") to an unused
    // "<file><suffix>.stray-<stamp>[-n]"; with a -wal its -shm, an index of it, goes too. Nullopt and
    // `error` when it cannot.
    std::optional<std::filesystem::path> SetAside(const char* suffix, const std::string& stamp, std::string& error) const;

    // After the file has been moved to `aside` as damage: if SQLite changed it before it was found
    // damaged (a journal played back into it), writes the bytes found back over it and the journal
    // found beside it, so that what is set aside is what was found.
    void KeepAsFound(const std::filesystem::path& aside) const;
};
