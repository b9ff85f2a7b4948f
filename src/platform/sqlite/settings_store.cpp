#include "platform/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <ctime>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <system_error>
#include <vector>

#include "platform/log.h"
#include "platform/sqlite/found_files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "settings.db";
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Keys are BLOBs so that any byte sequence, including NUL and invalid UTF-8, comes back unchanged.
// `crc` lets a reload tell a flipped byte inside a row from a real value: SQLite's own checks only
// cover the page structure.
constexpr const char* kCreateTable =
    "CREATE TABLE settings("
    "key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value INTEGER NOT NULL, crc INTEGER NOT NULL"
    ") WITHOUT ROWID";

// Foreign: a sound SQLite file that is not a settings store, set aside like damage.
enum class Verdict { Ok, Damaged, Foreign, Unusable };

struct Outcome {
    Verdict verdict = Verdict::Ok;
    std::string reason;
};

std::string Describe(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    std::string out = std::string(msg) + " (code " + std::to_string(rc) + ")";
    // What the system said, which tells a read-only folder from a full disk.
    if (const int err = db ? sqlite3_system_errno(db) : 0; err != 0) out += ": " + std::error_code(err, std::system_category()).message();
    return out;
}

// Only what SQLite itself calls a broken file counts as damage; I/O errors, a full disk or a refused
// lock say nothing about the bytes in the file, so such a file is never moved.
Outcome Failure(sqlite3* db, int rc, std::string_view doing) {
    const int primary = rc & 0xff;
    const Verdict v = (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) ? Verdict::Damaged : Verdict::Unusable;
    return {v, std::string(doing) + ": " + Describe(db, rc)};
}

// While the file's own contents are checked, a plain SQLite error ("unsupported file format", a
// schema it cannot parse) says that the bytes are not a database it can read: damage, like a
// failed check, not a fault of the machine (those have codes of their own: I/O, permissions, full).
Outcome ContentFailure(sqlite3* db, int rc, std::string_view doing) {
    Outcome o = Failure(db, rc, doing);
    if ((rc & 0xff) == SQLITE_ERROR) o.verdict = Verdict::Damaged;
    return o;
}

std::int64_t RowCheck(int kind, std::uint32_t bits, std::string_view key) {
    // FNV-1a: every step is a bijection of the state, so any single changed byte changes the result.
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](unsigned char b) { h = (h ^ b) * 1099511628211ull; };
    mix(static_cast<unsigned char>(kind));
    for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(bits >> (8 * i)));
    for (char c : key) mix(static_cast<unsigned char>(c));
    return std::bit_cast<std::int64_t>(h);
}

int BindKey(sqlite3_stmt* st, int index, std::string_view key) {
    // A null pointer would bind NULL rather than an empty key.
    static const char kEmpty = 0;
    return sqlite3_bind_blob64(st, index, key.empty() ? &kEmpty : key.data(), key.size(), SQLITE_TRANSIENT);
}

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// What lies at the store's path before SQLite is let near it: SQLite takes any file shorter than
// its header for a new, empty database, and would write its own over it.
enum class FileKind { Missing, Empty, NotSqlite, Sqlite };
FileKind Inspect(const fs::path& file, std::uintmax_t& size) {
    std::error_code ec;
    if (!Exists(file)) return FileKind::Missing;
    size = fs::file_size(file, ec);
    if (ec) return FileKind::Sqlite;  // let SQLite say what is wrong with it
    if (size == 0) return FileKind::Empty;
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
    char head[sizeof kMagic] = {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return FileKind::Sqlite;  // unreadable: SQLite reports that as an error, not as damage
    in.read(head, sizeof head);
    if (in.bad()) return FileKind::Sqlite;
    const bool magic = in.gcount() == static_cast<std::streamsize>(sizeof head) &&
                       std::equal(head, head + sizeof head, kMagic);
    return magic && size >= 100 ? FileKind::Sqlite : FileKind::NotSqlite;
}

fs::path WithSuffix(const fs::path& p, std::string_view suffix) { return fs::path(p.string() + std::string(suffix)); }

// Renames `file` and its companions to an unused "<file>.damaged-<stamp>[-n]" name; an earlier
// damaged copy is never overwritten.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
    const std::string base = file.string() + ".damaged-" + Stamp();
    fs::path aside = base;
    for (int n = 2;; ++n) {
        bool taken = Exists(aside);
        for (const char* s : kCompanions) taken = taken || Exists(WithSuffix(aside, s));
        if (!taken) break;
        aside = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        error = "could not rename it to " + aside.string() + ": " + ec.message();
        return std::nullopt;
    }
    for (const char* s : kCompanions) {
        const fs::path from = WithSuffix(file, s);
        if (!Exists(from)) continue;
        fs::rename(from, WithSuffix(aside, s), ec);
        if (ec) {
            error = "moved it to " + aside.string() + " but could not move " + from.string() + ": " + ec.message();
            return std::nullopt;
        }
    }
    return aside;
}

}  // namespace

struct SettingsStore::Database {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    std::string writeNumber;  // puts the store's number, and so page 1, in a save

    ~Database() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        sqlite3_close_v2(db);
    }

    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // Opens the file and reads every row into `rows`. Until the file has passed every check, closing
    // it must not checkpoint: that would write into a damaged file and delete its -wal.
    Outcome Load(const fs::path& file, const std::string& vfs, KeyMap<Value>& rows) {
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 vfs.empty() ? nullptr : vfs.c_str());
        if (rc != SQLITE_OK) return Failure(db, rc, "cannot open it");
        sqlite3_extended_result_codes(db, 1);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        // Durability: a write-ahead log with synchronous=FULL, folded into the database file at the
        // end of every save. A commit appends the new pages to the -wal and fsyncs it; the save then
        // runs a full checkpoint, which copies them into the database file and fsyncs that, before
        // it returns. So when a save returns the database file alone holds it and survives a crash
        // and a power cut; the -wal keeps only a copy of the last save's pages (the next save
        // starts it over), and damage to it, which SQLite answers by silently dropping the damaged
        // frame and every later one, can throw away nothing the database file lacks. A crash
        // between the commit and the checkpoint leaves a save that never returned in the -wal, and
        // the next open takes it over. Two syncs a save, where a rollback journal needs four or
        // five. journal_mode is kept in the file but synchronous is per connection, hence both on
        // every open; a file in another mode is switched once it has passed the checks.
        if ((rc = Exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return ContentFailure(db, rc, "opening it");

        // Every check reads only: a file that turns out to be damaged, or someone else's, is moved
        // aside exactly as it was found.
        bool hasTable = false;
        if (Outcome o = Check(rows, hasTable); o.verdict != Verdict::Ok) return o;
        if ((rc = Exec("PRAGMA journal_mode=WAL")) != SQLITE_OK)
            return Failure(db, rc, "cannot set the write-ahead log");
        // The table and the number, when the file lacks them, in one write: page 1 then moves on by
        // one write, as FoundFiles expects of the -wal a crash leaves.
        bool numbered = false;
        if ((rc = Number(numbered)) != SQLITE_OK) return Failure(db, rc, "cannot read the file's number");
        if (!hasTable || !numbered) {
            rc = Exec("BEGIN IMMEDIATE");
            if (rc == SQLITE_OK && !hasTable) rc = Exec(kCreateTable);
            if (rc == SQLITE_OK && !numbered) rc = Exec(writeNumber.c_str());
            if (rc == SQLITE_OK) rc = Exec("COMMIT");
            if (rc != SQLITE_OK) {
                const Outcome o = Failure(db, rc, "cannot create the table");
                if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
                return o;
            }
        }

        rc = sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO settings(key, kind, value, crc) VALUES(?1, ?2, ?3, ?4)", -1,
                                SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(db, "DELETE FROM settings WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &erase,
                                    nullptr);
        if (rc != SQLITE_OK) return Failure(db, rc, "cannot prepare the statements");
        // Everything the checked file and its -wal hold, and the table just made, into the file, so
        // that the first save starts the -wal over and it never holds more than one save: older
        // frames left behind a damaged one would be read in place of the file's newer pages.
        if ((rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr)) != SQLITE_OK)
            return Failure(db, rc, "cannot fold the write-ahead log into the file");
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return {};
    }

    // The store's own number, kept in the header's user_version (a new or older file gets a random
    // one). Every save writes it again, so page 1, which carries it, is in every write: a -wal or
    // -journal of another store, or of an older save of this one, shows by its copy of page 1.
    int Number(bool& numbered) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
        std::int64_t number = 0;
        if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            number = sqlite3_column_int64(st, 0);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_OK) return rc;
        numbered = number != 0;
        if (!numbered) {
            std::random_device seed;
            number = std::uniform_int_distribution<std::int64_t>(1, std::numeric_limits<std::int32_t>::max())(seed);
        }
        writeNumber = "PRAGMA user_version=" + std::to_string(number);
        return SQLITE_OK;
    }

    Outcome Check(KeyMap<Value>& rows, bool& hasTable) {
        if (Outcome o = QuickCheck(); o.verdict != Verdict::Ok) return o;
        if (Outcome o = Tables(hasTable); o.verdict != Verdict::Ok) return o;
        if (hasTable) return ReadRows(rows);
        return {};
    }

    // The file as it lies, for reading only: neither a side file nor a lock is looked at, nothing
    // is created beside it, so it opens where nothing can be written (a read-only folder, a full disk).
    Outcome LoadReadOnly(const fs::path& file, const std::string& vfs, KeyMap<Value>& rows) {
        const std::string uri = FoundFiles::ImmutableUri(file);
        int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                 vfs.empty() ? nullptr : vfs.c_str());
        if (rc != SQLITE_OK) return Failure(db, rc, "cannot open it");
        sqlite3_extended_result_codes(db, 1);
        bool hasTable = false;
        return Check(rows, hasTable);
    }

    // Whether `bytes`, a database file without its side files, hold a sound settings store: read in
    // memory, so the file itself is not touched.
    Outcome CheckBytes(const std::string& bytes, KeyMap<Value>& rows) {
        int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) return Failure(db, rc, "cannot open a copy");
        auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
        if (!copy) return {Verdict::Unusable, "out of memory"};
        std::copy(bytes.begin(), bytes.end(), copy);
        if (bytes.size() > 19) copy[18] = copy[19] = 1;  // a copy in memory has no log to keep
        rc = sqlite3_deserialize(db, "main", copy, static_cast<sqlite3_int64>(bytes.size()),
                                 static_cast<sqlite3_int64>(bytes.size()),
                                 SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
        if (rc != SQLITE_OK) return Failure(db, rc, "cannot read a copy");
        bool hasTable = false;
        Outcome o = Check(rows, hasTable);
        if (o.verdict == Verdict::Ok && !hasTable) return {Verdict::Damaged, "it holds no settings"};
        return o;
    }

    Outcome QuickCheck() {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
        Outcome out;
        if (rc != SQLITE_OK) out = ContentFailure(db, rc, "integrity check");
        while (out.verdict == Verdict::Ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const std::string line = text ? text : "";
            if (line != "ok") out = {Verdict::Damaged, "integrity check: " + line};
        }
        if (out.verdict == Verdict::Ok && rc != SQLITE_DONE) out = ContentFailure(db, rc, "integrity check");
        sqlite3_finalize(st);
        return out;
    }

    // Whether the file holds the settings table; a file with any other table is someone else's.
    Outcome Tables(bool& found) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name", -1, &st,
                                    nullptr);
        std::string others;
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(st);
            if (rc != SQLITE_ROW) break;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const std::string name = text ? text : "";
            if (name == "settings")
                found = true;
            else
                others += (others.empty() ? "" : ", ") + name;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return ContentFailure(db, rc, "reading the schema");
        if (!others.empty()) return {Verdict::Foreign, "it holds tables of another program: " + others};
        return {};
    }

    Outcome ReadRows(KeyMap<Value>& rows) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value, crc FROM settings", -1, &st, nullptr);
        if (rc != SQLITE_OK) {
            // A table of another shape: the file is not one of ours.
            Outcome o = ContentFailure(db, rc, "reading the settings");
            sqlite3_finalize(st);
            return o;
        }
        Outcome out;
        std::int64_t row = 0;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ++row;
            const bool typesOk = sqlite3_column_type(st, 0) == SQLITE_BLOB && sqlite3_column_type(st, 1) == SQLITE_INTEGER &&
                                 sqlite3_column_type(st, 2) == SQLITE_INTEGER && sqlite3_column_type(st, 3) == SQLITE_INTEGER;
            const auto* blob = static_cast<const char*>(sqlite3_column_blob(st, 0));
            const std::string key(blob ? blob : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
            const std::int64_t kind = sqlite3_column_int64(st, 1);
            const std::int64_t value = sqlite3_column_int64(st, 2);
            const bool inRange = (kind == 0 || kind == 1) && value >= std::numeric_limits<std::int32_t>::min() &&
                                 value <= std::numeric_limits<std::int32_t>::max();
            const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
            if (!typesOk || !inRange || sqlite3_column_int64(st, 3) != RowCheck(static_cast<int>(kind), bits, key)) {
                out = {Verdict::Damaged, "row " + std::to_string(row) + " does not read back as it was written"};
                break;
            }
            rows.insert_or_assign(key, Value{kind == 0 ? Value::Kind::Int : Value::Kind::Float, bits});
        }
        if (out.verdict == Verdict::Ok && rc != SQLITE_DONE) out = Failure(db, rc, "reading the settings");
        sqlite3_finalize(st);
        return out;
    }

    bool Commit(const KeyMap<std::optional<Value>>& pending, std::string& error) {
        int rc = Exec("BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) rc = Exec(writeNumber.c_str());
        for (auto it = pending.begin(); rc == SQLITE_OK && it != pending.end(); ++it) {
            const auto& [key, value] = *it;
            sqlite3_stmt* st = value ? upsert : erase;
            rc = BindKey(st, 1, key);
            if (value && rc == SQLITE_OK) {
                const int kind = value->kind == Value::Kind::Int ? 0 : 1;
                sqlite3_bind_int(st, 2, kind);
                sqlite3_bind_int(st, 3, static_cast<int>(value->bits));
                sqlite3_bind_int64(st, 4, RowCheck(kind, value->bits, key));
            }
            if (rc == SQLITE_OK) rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
        if (rc == SQLITE_OK) rc = Exec("COMMIT");
        if (rc == SQLITE_OK) {
            // Committed and durable in the -wal; now into the database file itself.
            const int ckpt = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
            if (ckpt != SQLITE_OK) {
                error = "folding the save into the file: " + Describe(db, ckpt);
                return false;
            }
            return true;
        }
        error = Describe(db, rc);
        if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
        return false;
    }
};

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::InMemory() { return std::unique_ptr<SettingsStore>(new SettingsStore()); }

std::unique_ptr<SettingsStore> SettingsStore::Open(const fs::path& folder, std::string_view vfsName) {
    std::unique_ptr<SettingsStore> store(new SettingsStore());
    store->path_ = folder / kFileName;
    const std::string file = store->path_.string();
    const std::string vfs(vfsName);
    auto inMemoryOnly = [&](const std::string& why) {
        store->db_.reset();
        store->values_.clear();
        store->unusableReason_ = why;
        Log::Error("Settings store: " + why + "; settings are kept in memory only this run");
        return std::move(store);
    };

    std::string error;
    if (!MakeFolderDurably(folder, error)) return inMemoryOnly("cannot use " + file + ": " + error);

    std::uintmax_t size = 0;
    const FileKind kind = Inspect(store->path_, size);
    // Read before SQLite is let near the file: it applies the side files at its first read.
    const FoundFiles found = FoundFiles::Read(store->path_);
    const std::string stamp = Stamp();
    std::string cannotWrite;  // why the file can at most be read this run
    std::string besideEmpty;  // side files set aside from beside an empty file, said with it
    auto setAside = [&](const char* suffix, const std::string& why) {
        const std::string side = file + suffix;
        std::string renameError;
        if (const auto aside = found.SetAside(suffix, stamp, renameError)) {
            if (kind == FileKind::Empty || kind == FileKind::Missing)
                besideEmpty += "; set " + side + " beside it aside as " + aside->string();
            else
                Log::Error("Settings store: " + side + " does not belong to " + file + " (" + why +
                           "); set it aside as " + aside->string() + " and read the file without it");
            return true;
        }
        cannotWrite = side + " does not belong to it (" + why + ") and cannot be set aside: " + renameError;
        return false;
    };
    Outcome o;
    if (kind == FileKind::NotSqlite) {
        o = {Verdict::Damaged, "not a database: " + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
                                   " without SQLite's header"};
    } else {
        if (const std::string why = found.JournalMismatch(); !why.empty()) setAside("-journal", why);
        if (const std::string why = found.WalMismatch(true); cannotWrite.empty() && !why.empty()) setAside("-wal", why);
        if (kind == FileKind::Empty)
            Log::Error("Settings store: " + file + " is empty (0 bytes); starting from defaults" + besideEmpty);
        else if (!besideEmpty.empty())
            Log::Error("Settings store: there is no " + file + besideEmpty + "; starting from defaults");
        // The side files SQLite creates on a disk where they cannot grow are left empty: they go again.
        const bool hadWal = Exists(WithSuffix(store->path_, "-wal")), hadShm = Exists(WithSuffix(store->path_, "-shm"));
        auto removeEmptySideFiles = [&] {
            std::error_code ec;
            for (const auto& [had, suffix] : {std::pair{hadWal, "-wal"}, std::pair{hadShm, "-shm"}})
                if (const fs::path p = WithSuffix(store->path_, suffix); !had && fs::file_size(p, ec) == 0 && !ec)
                    fs::remove(p, ec);
        };
        if (cannotWrite.empty()) {
            store->db_ = std::make_unique<Database>();
            o = store->db_->Load(store->path_, vfs, store->values_);
            // A -wal that breaks a file which is sound without it is not that file's log.
            const bool walRead = found.wal && !found.wal->empty() && found.WalMismatch(true).empty();
            if ((o.verdict == Verdict::Damaged || o.verdict == Verdict::Foreign) && walRead) {
                Database alone;
                KeyMap<Value> rows;
                if (alone.CheckBytes(*found.db, rows).verdict == Verdict::Ok) {
                    store->db_.reset();  // closed before its side file goes
                    store->values_.clear();
                    if (setAside("-wal", "read with it, the file fails its checks: " + o.reason)) {
                        store->db_ = std::make_unique<Database>();
                        o = store->db_->Load(store->path_, vfs, store->values_);
                    }
                }
            }
            if (cannotWrite.empty() && o.verdict == Verdict::Unusable) cannotWrite = o.reason;
            if (cannotWrite.empty() && o.verdict == Verdict::Ok) {
                store->saved_ = store->values_;
                return store;
            }
        }
        if (!cannotWrite.empty()) {
            // What can be read is shown and used, though nothing can be saved.
            store->db_.reset();
            store->values_.clear();
            removeEmptySideFiles();
            Database readOnly;
            if (readOnly.LoadReadOnly(store->path_, vfs, store->values_).verdict == Verdict::Ok) {
                store->saved_ = store->values_;
                store->unusableReason_ = "cannot write " + file + ": " + cannotWrite;
                Log::Error("Settings store: " + file + " can be read but not written (" + cannotWrite +
                           "); the progress in it is shown, and nothing can be saved this run");
                return store;
            }
            return inMemoryOnly("cannot use " + file + ": " + cannotWrite);
        }
    }

    store->db_.reset();  // the file must be closed before it is renamed
    store->values_.clear();
    const std::optional<fs::path> aside = MoveAside(store->path_, error);
    const std::string what = file + (o.verdict == Verdict::Foreign ? " is not a settings store (" : " is damaged (") + o.reason + ")";
    if (!aside) return inMemoryOnly(what + " and was left in place: " + error);
    found.KeepAsFound(*aside);
    const std::string moved = what + "; moved it aside to " + aside->string();

    store->db_ = std::make_unique<Database>();
    Outcome fresh = store->db_->Load(store->path_, vfs, store->values_);
    if (fresh.verdict != Verdict::Ok) return inMemoryOnly(moved + ", but a new file could not be made: " + fresh.reason);
    Log::Error("Settings store: " + moved + " and started from defaults");
    store->saved_ = store->values_;
    return store;
}

const SettingsStore::Value* SettingsStore::Find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void SettingsStore::Put(std::string_view key, Value v) {
    if (auto it = values_.find(key); it != values_.end())
        it->second = v;
    else
        values_.emplace(std::string(key), v);
    if (auto it = pending_.find(key); it != pending_.end())
        it->second = v;
    else
        pending_.emplace(std::string(key), v);
}

int SettingsStore::GetInt(std::string_view key, int def) const {
    const Value* v = Find(key);
    return v && v->kind == Value::Kind::Int ? std::bit_cast<int>(v->bits) : def;
}

float SettingsStore::GetFloat(std::string_view key, float def) const {
    const Value* v = Find(key);
    return v && v->kind == Value::Kind::Float ? std::bit_cast<float>(v->bits) : def;
}

void SettingsStore::SetInt(std::string_view key, int v) { Put(key, {Value::Kind::Int, std::bit_cast<std::uint32_t>(v)}); }
void SettingsStore::SetFloat(std::string_view key, float v) {
    Put(key, {Value::Kind::Float, std::bit_cast<std::uint32_t>(v)});
}

bool SettingsStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void SettingsStore::DeleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    if (auto it = pending_.find(key); it != pending_.end())
        it->second.reset();
    else
        pending_.emplace(std::string(key), std::nullopt);
}

bool SettingsStore::Save() {
    // A change that puts back what the file holds (the same value written again, a key deleted and
    // set back, a key deleted that was never stored) needs no transaction: scenes rewrite their
    // settings on every load, and each durable commit costs several syncs. Nor is it a change that
    // a file which cannot be written fails to keep.
    std::erase_if(pending_, [this](const auto& change) {
        const auto it = saved_.find(change.first);
        if (!change.second) return it == saved_.end();
        return it != saved_.end() && it->second.kind == change.second->kind && it->second.bits == change.second->bits;
    });
    if (pending_.empty()) return true;
    if (!db_) {
        if (path_.empty()) {  // a store without a file has nothing to make durable
            pending_.clear();
            return true;
        }
        lastSaveError_ = unusableReason_;
        Log::Error("Settings store: " + std::to_string(pending_.size()) + " change(s) not saved: " + unusableReason_);
        return false;
    }
    std::string error;
    if (db_->Commit(pending_, error)) {
        for (const auto& [key, value] : pending_) {
            if (value)
                saved_.insert_or_assign(key, *value);
            else
                saved_.erase(key);
        }
        pending_.clear();
        lastSaveError_.clear();
        ++commits_;
        return true;
    }
    lastSaveError_ = "could not write " + path_.string() + ": " + error;
    Log::Error("Settings store: could not save " + std::to_string(pending_.size()) + " change(s) to " + path_.string() +
               ": " + error + "; they are kept and the next save tries again");
    return false;
}
