/*
 * Wraps one prepared statement: values are bound from index 1, Step moves through the rows, and
 * columns are read from index 0. A statement that is run again needs Reset between runs. SQLite's
 * errors are worded from the connection, so it must outlive the statement.
 */
#include "platform/sqlite/sqlite_statement.h"

#include "platform/sqlite/sqlite_error.h"

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql, bool persistent) : db_(db) {
    const int rc = sqlite3_prepare_v3(db, sql, -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        // The destructor does not run when a constructor throws.
        sqlite3_finalize(stmt_);
        throw SqliteError::Of(db, rc);
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer need not outlive the
    // call.
    Check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, std::string_view bytes) {
    static const char kEmpty = 0;  // a null pointer would bind NULL
    Check(sqlite3_bind_blob64(stmt_, index, bytes.empty() ? &kEmpty : bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

bool SqliteStatement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqliteError::Of(db_, rc);
}

void SqliteStatement::Run() {
    while (Step()) {
    }
}

void SqliteStatement::Reset() {
    // This repeats the error of the last step, which Step has already thrown, so the result is
    // dropped. Bindings survive a reset and are cleared separately.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int SqliteStatement::Columns() const { return sqlite3_column_count(stmt_); }
int SqliteStatement::Type(int col) const { return sqlite3_column_type(stmt_, col); }

std::int64_t SqliteStatement::Int(int col) const {
    // Without this SQLite would convert: the text '12x' would read as 12.
    Expect(col, SQLITE_INTEGER);
    return sqlite3_column_int64(stmt_, col);
}

std::string SqliteStatement::Text(int col) const {
    Expect(col, SQLITE_TEXT);
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
}

std::string SqliteStatement::Blob(int col) const {
    Expect(col, SQLITE_BLOB);
    // An empty blob comes back as a null pointer with length 0. The byte count sets the length, so
    // NUL bytes inside are kept.
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
    return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
}

void SqliteStatement::Check(int rc) const {
    if (rc != SQLITE_OK) throw SqliteError::Of(db_, rc);
}

void SqliteStatement::Expect(int col, int type) const {
    if (Type(col) != type)
        throw SqliteError(SqliteError::Kind::Damaged, SQLITE_CORRUPT,
                          "unexpected value in column '" + std::string(sqlite3_column_name(stmt_, col)) + "'");
}
