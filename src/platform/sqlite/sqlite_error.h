#pragma once
// What goes wrong with a store's SQLite file, as the stores judge it. The helpers of this folder
// throw it; a store catches it at its own edge and turns it into what the player sees (a file set
// aside, a store that cannot save), so no exception ever leaves a store.
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <string_view>

class SqliteError : public std::runtime_error {
public:
    // Damaged: the bytes are not a sound file of ours (set aside and started afresh).
    // Foreign: a sound SQLite file of another program (set aside the same way, said otherwise).
    // Unusable: the machine's fault, not the file's (I/O, a full disk, a refused lock): the file is left alone.
    enum class Kind { Damaged, Foreign, Unusable };

    SqliteError(Kind kind, int code, const std::string& message) : std::runtime_error(message), kind_(kind), code_(code) {}

    // SQLite's answer `rc` on `db` (may be null) while `doing` something: damage when SQLite itself
    // calls the file broken, the machine's fault otherwise. The message says what the system said,
    // which tells a read-only folder from a full disk.
    static SqliteError Of(sqlite3* db, int rc, std::string_view doing = {});

    Kind kind() const { return kind_; }
    int code() const { return code_; }  // SQLite's extended result code
    bool damage() const { return kind_ != Kind::Unusable; }

private:
    Kind kind_;
    int code_;
};
