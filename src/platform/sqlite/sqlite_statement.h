#pragma once
// One prepared statement, stepped to its end; every failure throws SqliteError.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

class SqliteStatement {
public:
    // `persistent`: kept for the life of the connection (SQLite then plans its memory for that).
    SqliteStatement(sqlite3* db, const char* sql, bool persistent = false);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& BindBlob(int index, std::string_view bytes);  // an empty one is an empty blob, not NULL
    SqliteStatement& Bind(int index, std::int64_t value);

    bool Step();  // true while there is a row to read
    void Run();   // steps to the end
    void Reset();  // ready to run again, its bindings cleared

    int Columns() const;
    int Type(int col) const;  // SQLITE_INTEGER, SQLITE_TEXT, ...
    // A value of another kind than asked for means the file is not one of ours, or is damaged.
    std::int64_t Int(int col) const;
    std::string Text(int col) const;
    std::string Blob(int col) const;

private:
    void Check(int rc) const;
    void Expect(int col, int type) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};
