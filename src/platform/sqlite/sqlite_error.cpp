#include "platform/sqlite/sqlite_error.h"

#include <system_error>

SqliteError SqliteError::Of(sqlite3* db, int rc, std::string_view doing) {
    std::string message = doing.empty() ? std::string() : std::string(doing) + ": ";
    message += std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " (code " + std::to_string(rc) + ")";
    if (const int err = db ? sqlite3_system_errno(db) : 0; err != 0)
        message += ": " + std::error_code(err, std::system_category()).message();
    // Only what SQLite itself calls a broken file counts as damage; I/O errors, a full disk or a
    // refused lock say nothing about the bytes in the file, so such a file is never moved.
    const int primary = rc & 0xff;
    const Kind kind = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Kind::Damaged : Kind::Unusable;
    return SqliteError(kind, rc, message);
}
