/*
 * Holds one SQLite connection and runs the read-only checks that decide whether its file can be
 * used. Each way of opening goes through OpenWith, so connections start with extended result codes
 * and without a checkpoint on close, until Accept. The checks query inside ReadingContents, which
 * turns a plain SQL error into damage.
 */
#include "platform/sqlite/sqlite_file.h"

#include <algorithm>
#include <utility>

#include "platform/sqlite/found_files.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_statement.h"

SqliteFile SqliteFile::OpenWith(const std::string& name, int flags, const std::string& vfs) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, vfs.empty() ? nullptr : vfs.c_str());
    // Wrapped before rc is looked at: SQLite usually hands back a handle even when opening fails,
    // and the destructor closes it as the error is thrown.
    SqliteFile file(raw);
    if (rc != SQLITE_OK) throw SqliteError::Of(raw, rc, "cannot open it");
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return file;
}

SqliteFile SqliteFile::Open(const std::filesystem::path& file, const std::string& vfs) {
    return OpenWith(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
}

SqliteFile SqliteFile::OpenImmutable(const std::filesystem::path& file, const std::string& vfs) {
    return OpenWith(FoundFiles::ImmutableUri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs);
}

SqliteFile SqliteFile::OpenCopy(const std::string& bytes) {
    SqliteFile file = OpenWith(":memory:", SQLITE_OPEN_READWRITE, {});
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
    if (!copy) throw SqliteError(SqliteError::Kind::Unusable, SQLITE_NOMEM, "out of memory");
    std::copy(bytes.begin(), bytes.end(), copy);
    // Header bytes 18 and 19 are the write and read versions, 2 for a write-ahead log and 1 for a
    // rollback journal; left at 2, the copy could not be read.
    if (bytes.size() > 19) copy[18] = copy[19] = 1;  // a copy in memory has no log to keep
    // SQLite owns the buffer from here and frees it even when this call fails, so the throw below
    // leaks nothing.
    const int rc = sqlite3_deserialize(file.db_, "main", copy, static_cast<sqlite3_int64>(bytes.size()),
                                       static_cast<sqlite3_int64>(bytes.size()),
                                       SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    if (rc != SQLITE_OK) throw SqliteError::Of(file.db_, rc, "cannot read a copy");
    return file;
}

SqliteFile::SqliteFile(SqliteFile&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

SqliteFile& SqliteFile::operator=(SqliteFile&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

SqliteFile::~SqliteFile() { sqlite3_close_v2(db_); }

void SqliteFile::Exec(const char* sql) {
    if (const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) throw SqliteError::Of(db_, rc);
}

void SqliteFile::Accept() { sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr); }

void SqliteFile::RollBack() {
    // SQLite ends the transaction itself after some errors, such as a full disk, and ROLLBACK
    // would then fail. The result is ignored so that the caller can rethrow the first error.
    if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteFile::CheckPages(bool everyIndex) {
    ReadingContents([&] {
        SqliteStatement check(db_, everyIndex ? "PRAGMA integrity_check" : "PRAGMA quick_check");
        // A sound file gives the single row "ok"; otherwise the first problem row throws, and a
        // row that is not text counts as one.
        while (check.Step()) {
            const std::string line = check.Type(0) == SQLITE_TEXT ? check.Text(0) : std::string();
            if (line != "ok") throw SqliteError(SqliteError::Kind::Damaged, SQLITE_CORRUPT, "integrity check: " + line);
        }
    });
}

std::vector<std::string> SqliteFile::Tables(const std::vector<std::string>& ours) {
    return ReadingContents([&] {
        std::vector<std::string> found;
        std::string others;
        // SQLite's own tables, such as sqlite_sequence, are listed too, so a store that uses
        // AUTOINCREMENT must name that one in `ours`.
        SqliteStatement tables(db_, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
        while (tables.Step()) {
            const std::string name = tables.Text(0);
            if (std::find(ours.begin(), ours.end(), name) != ours.end())
                found.push_back(name);
            else
                others += (others.empty() ? "" : ", ") + name;
        }
        if (!others.empty())
            throw SqliteError(SqliteError::Kind::Foreign, SQLITE_NOTADB, "it holds tables of another program: " + others);
        return found;
    });
}

bool SqliteFile::HasColumn(const std::string& table, const std::string& column) {
    return ReadingContents([&] {
        SqliteStatement q(db_, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
        return q.Bind(1, table).Bind(2, column).Step();
    });
}
