#pragma once
// A store's connection to its SQLite file, and the checks both stores run before they write to
// one. Every failure throws SqliteError (see there for why); the stores catch it at their edge.
//
// A file is opened with checkpoint-on-close off: until it has passed every check, closing it must
// not fold a -wal into a file that may be damaged, nor delete that -wal. `Accept` turns it back on.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

class SqliteFile {
public:
    // The file for reading and writing, created when missing. `vfs` names a registered SQLite
    // file-system layer (tests inject faults through one); empty: the system's own.
    static SqliteFile Open(const std::filesystem::path& file, const std::string& vfs = {});
    // The file as it lies, for reading only: neither a side file nor a lock is looked at and nothing
    // is created beside it, so it opens where nothing can be written (a read-only folder, a full disk).
    static SqliteFile OpenImmutable(const std::filesystem::path& file, const std::string& vfs = {});
    // `bytes`, a database file without its side files, read in memory: the file itself is not touched.
    static SqliteFile OpenCopy(const std::string& bytes);

    SqliteFile(SqliteFile&& other) noexcept;
    SqliteFile& operator=(SqliteFile&& other) noexcept;
    ~SqliteFile();

    sqlite3* get() const { return db_; }

    void Exec(const char* sql);
    // Once the file has passed its checks: closing it may checkpoint again.
    void Accept();
    // Undoes a transaction left open by a failure, if there is one.
    void RollBack();

    // The checks that only read. Each throws Damaged (or Foreign) for what fails; a plain SQLite error
    // while reading the contents (an unsupported format, a schema it cannot parse, a table of ours
    // with other columns) means bytes it cannot read as ours, so it counts as damage too.
    // quick_check, or with `everyIndex` integrity_check, which also holds every index against its table.
    void CheckPages(bool everyIndex);
    // The tables in the file. One not in `ours` makes the file another program's: Foreign, naming them.
    std::vector<std::string> Tables(const std::vector<std::string>& ours);
    bool HasColumn(const std::string& table, const std::string& column);
    // Runs `read` (which reads the file's contents), counting a plain SQLite error as damage.
    template <class F>
    auto ReadingContents(F&& read) -> decltype(read());

private:
    explicit SqliteFile(sqlite3* db) : db_(db) {}
    static SqliteFile OpenWith(const std::string& name, int flags, const std::string& vfs);

    sqlite3* db_ = nullptr;
};

#include "platform/sqlite/sqlite_error.h"

template <class F>
auto SqliteFile::ReadingContents(F&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const SqliteError& e) {
        if (e.kind() == SqliteError::Kind::Unusable && (e.code() & 0xff) == SQLITE_ERROR)
            throw SqliteError(SqliteError::Kind::Damaged, e.code(), e.what());
        throw;
    }
}
