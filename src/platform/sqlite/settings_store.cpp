#include "platform/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <limits>
#include <memory>
#include <random>
#include <system_error>

#include "platform/log.h"
#include "platform/sqlite/found_files.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_file.h"
#include "platform/sqlite/sqlite_statement.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "settings.db";

// Keys are BLOBs so that any byte sequence, including NUL and invalid UTF-8, comes back unchanged.
// `crc` lets a reload tell a flipped byte inside a row from a real value: SQLite's own checks only
// cover the page structure.
constexpr const char* kCreateTable =
    "CREATE TABLE settings("
    "key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value INTEGER NOT NULL, crc INTEGER NOT NULL"
    ") WITHOUT ROWID";

std::int64_t RowCheck(int kind, std::uint32_t bits, std::string_view key) {
    // FNV-1a: every step is a bijection of the state, so any single changed byte changes the result.
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](unsigned char b) { h = (h ^ b) * 1099511628211ull; };
    mix(static_cast<unsigned char>(kind));
    for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(bits >> (8 * i)));
    for (char c : key) mix(static_cast<unsigned char>(c));
    return std::bit_cast<std::int64_t>(h);
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

fs::path WithSuffix(const fs::path& p, std::string_view suffix) { return fs::path(p.string() + std::string(suffix)); }

// Runs `step`, which throws SqliteError for what fails, and hands back what failed.
template <class F>
std::optional<SqliteError> Failed(F&& step) {
    try {
        step();
        return std::nullopt;
    } catch (const SqliteError& e) {
        return e;
    }
}

}  // namespace

struct SettingsStore::Database {
    SqliteFile file;
    std::unique_ptr<SqliteStatement> upsert, erase;
    std::string writeNumber;  // puts the store's number, and so page 1, in a save

    explicit Database(SqliteFile f) : file(std::move(f)) {}
    ~Database() {
        // Statements go before their connection.
        upsert.reset();
        erase.reset();
    }

    // Opens the file and reads every row into `rows`. Until the file has passed every check, closing
    // it must not checkpoint: that would write into a damaged file and delete its -wal.
    static std::unique_ptr<Database> Load(const fs::path& path, const std::string& vfs, KeyMap<Value>& rows) {
        auto d = std::make_unique<Database>(SqliteFile::Open(path, vfs));
        SqliteFile& f = d->file;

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
        // Every check reads only: a file that turns out to be damaged, or someone else's, is moved
        // aside exactly as it was found.
        const bool hasTable = f.ReadingContents([&] {
            f.Exec("PRAGMA synchronous=FULL");
            return Check(f, rows);
        });
        f.Exec("PRAGMA journal_mode=WAL");
        // The table and the number, when the file lacks them, in one write: page 1 then moves on by
        // one write, as FoundFiles expects of the -wal a crash leaves.
        const bool numbered = d->Number();
        if (!hasTable || !numbered) {
            try {
                f.Exec("BEGIN IMMEDIATE");
                if (!hasTable) f.Exec(kCreateTable);
                if (!numbered) f.Exec(d->writeNumber.c_str());
                f.Exec("COMMIT");
            } catch (const SqliteError&) {
                f.RollBack();
                throw;
            }
        }
        d->upsert = std::make_unique<SqliteStatement>(
            f.get(), "INSERT OR REPLACE INTO settings(key, kind, value, crc) VALUES(?1, ?2, ?3, ?4)", true);
        d->erase = std::make_unique<SqliteStatement>(f.get(), "DELETE FROM settings WHERE key = ?1", true);
        // Everything the checked file and its -wal hold, and the table just made, into the file, so
        // that the first save starts the -wal over and it never holds more than one save: older
        // frames left behind a damaged one would be read in place of the file's newer pages.
        d->Checkpoint("cannot fold the write-ahead log into the file");
        f.Accept();
        return d;
    }

    // The file as it lies, for reading only (a read-only folder, a full disk).
    static void LoadReadOnly(const fs::path& path, const std::string& vfs, KeyMap<Value>& rows) {
        SqliteFile f = SqliteFile::OpenImmutable(path, vfs);
        f.ReadingContents([&] { return Check(f, rows); });
    }

    // Whether `bytes`, a database file without its side files, hold a sound settings store.
    static bool SoundCopy(const std::string& bytes) {
        return !Failed([&] {
            SqliteFile f = SqliteFile::OpenCopy(bytes);
            KeyMap<Value> rows;
            if (!f.ReadingContents([&] { return Check(f, rows); }))
                throw SqliteError(SqliteError::Kind::Damaged, SQLITE_CORRUPT, "it holds no settings");
        });
    }

    void Checkpoint(const char* doing) {
        if (const int rc = sqlite3_wal_checkpoint_v2(file.get(), nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
            rc != SQLITE_OK)
            throw SqliteError::Of(file.get(), rc, doing);
    }

    // The store's own number, kept in the header's user_version (a new or older file gets a random
    // one). Every save writes it again, so page 1, which carries it, is in every write: a -wal or
    // -journal of another store, or of an older save of this one, shows by its copy of page 1.
    bool Number() {
        SqliteStatement q(file.get(), "PRAGMA user_version");
        std::int64_t number = q.Step() ? q.Int(0) : 0;
        const bool numbered = number != 0;
        if (!numbered) {
            std::random_device seed;
            number = std::uniform_int_distribution<std::int64_t>(1, std::numeric_limits<std::int32_t>::max())(seed);
        }
        writeNumber = "PRAGMA user_version=" + std::to_string(number);
        return numbered;
    }

    // The pages, the tables and every row; whether the file holds the settings table.
    static bool Check(SqliteFile& f, KeyMap<Value>& rows) {
        f.CheckPages(false);
        const bool hasTable = !f.Tables({"settings"}).empty();
        if (hasTable) ReadRows(f, rows);
        return hasTable;
    }

    static void ReadRows(SqliteFile& f, KeyMap<Value>& rows) {
        // A table of another shape fails here: the file is not one of ours.
        SqliteStatement st(f.get(), "SELECT key, kind, value, crc FROM settings");
        for (std::int64_t row = 1; st.Step(); ++row) {
            const bool typesOk = st.Type(0) == SQLITE_BLOB && st.Type(1) == SQLITE_INTEGER &&
                                 st.Type(2) == SQLITE_INTEGER && st.Type(3) == SQLITE_INTEGER;
            const std::string key = typesOk ? st.Blob(0) : std::string();
            const std::int64_t kind = typesOk ? st.Int(1) : -1;
            const std::int64_t value = typesOk ? st.Int(2) : 0;
            const bool inRange = (kind == 0 || kind == 1) && value >= std::numeric_limits<std::int32_t>::min() &&
                                 value <= std::numeric_limits<std::int32_t>::max();
            const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
            if (!inRange || st.Int(3) != RowCheck(static_cast<int>(kind), bits, key))
                throw SqliteError(SqliteError::Kind::Damaged, SQLITE_CORRUPT,
                                  "row " + std::to_string(row) + " does not read back as it was written");
            rows.insert_or_assign(key, Value{kind == 0 ? Value::Kind::Int : Value::Kind::Float, bits});
        }
    }

    void Commit(const KeyMap<std::optional<Value>>& pending) {
        try {
            file.Exec("BEGIN IMMEDIATE");
            file.Exec(writeNumber.c_str());
            for (const auto& [key, value] : pending) {
                SqliteStatement& st = value ? *upsert : *erase;
                st.BindBlob(1, key);
                if (value) {
                    const int kind = value->kind == Value::Kind::Int ? 0 : 1;
                    st.Bind(2, std::int64_t{kind})
                        .Bind(3, std::int64_t{static_cast<std::int32_t>(value->bits)})
                        .Bind(4, RowCheck(kind, value->bits, key));
                }
                try {
                    st.Run();
                } catch (const SqliteError&) {
                    st.Reset();
                    throw;
                }
                st.Reset();
            }
            file.Exec("COMMIT");
        } catch (const SqliteError&) {
            file.RollBack();
            throw;
        }
        // Committed and durable in the -wal; now into the database file itself.
        Checkpoint("folding the save into the file");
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

    // Read before SQLite is let near the file: it applies the side files at its first read.
    const FoundFiles found = FoundFiles::Read(store->path_);
    const FoundFiles::Kind kind = found.kind();
    const std::string stamp = FoundFiles::Stamp(std::chrono::system_clock::now());
    // Opens the file and reads it; what failed, if anything, with the store left without a file.
    auto load = [&]() -> std::optional<SqliteError> {
        store->db_.reset();
        store->values_.clear();
        auto failure = Failed([&] { store->db_ = Database::Load(store->path_, vfs, store->values_); });
        if (failure) store->values_.clear();
        return failure;
    };
    std::string cannotWrite;  // why the file can at most be read this run
    std::string besideEmpty;  // side files set aside from beside an empty file, said with it
    auto setAside = [&](const char* suffix, const std::string& why) {
        const std::string side = file + suffix;
        std::string renameError;
        if (const auto aside = found.SetAside(suffix, stamp, renameError)) {
            if (kind == FoundFiles::Kind::Empty || kind == FoundFiles::Kind::Missing)
                besideEmpty += "; set " + side + " beside it aside as " + aside->string();
            else
                Log::Error("Settings store: " + side + " does not belong to " + file + " (" + why +
                           "); set it aside as " + aside->string() + " and read the file without it");
            return true;
        }
        cannotWrite = side + " does not belong to it (" + why + ") and cannot be set aside: " + renameError;
        return false;
    };
    std::optional<SqliteError> failure;
    if (kind == FoundFiles::Kind::NotSqlite) {
        failure = SqliteError(SqliteError::Kind::Damaged, SQLITE_NOTADB, found.NotSqliteReason());
    } else {
        if (const std::string why = found.JournalMismatch(); !why.empty()) setAside("-journal", why);
        if (const std::string why = found.WalMismatch(true); cannotWrite.empty() && !why.empty()) setAside("-wal", why);
        if (kind == FoundFiles::Kind::Empty)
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
            failure = load();
            // A -wal that breaks a file which is sound without it is not that file's log.
            const bool walRead = found.wal && !found.wal->empty() && found.WalMismatch(true).empty();
            if (failure && failure->damage() && walRead && found.db && Database::SoundCopy(*found.db)) {
                store->db_.reset();  // closed before its side file goes
                store->values_.clear();
                if (setAside("-wal", std::string("read with it, the file fails its checks: ") + failure->what()))
                    failure = load();
            }
            if (cannotWrite.empty() && failure && !failure->damage()) cannotWrite = failure->what();
            if (cannotWrite.empty() && !failure) {
                store->saved_ = store->values_;
                return store;
            }
        }
        if (!cannotWrite.empty()) {
            // What can be read is shown and used, though nothing can be saved.
            store->db_.reset();
            store->values_.clear();
            removeEmptySideFiles();
            if (!Failed([&] { Database::LoadReadOnly(store->path_, vfs, store->values_); })) {
                store->saved_ = store->values_;
                store->unusableReason_ = "cannot write " + file + ": " + cannotWrite;
                Log::Error("Settings store: " + file + " can be read but not written (" + cannotWrite +
                           "); the progress in it is shown, and nothing can be saved this run");
                return store;
            }
            store->values_.clear();
            return inMemoryOnly("cannot use " + file + ": " + cannotWrite);
        }
    }

    store->db_.reset();  // the file must be closed before it is renamed
    store->values_.clear();
    const std::optional<fs::path> aside = found.SetAsideAsDamaged(stamp, error);
    const bool foreign = failure->kind() == SqliteError::Kind::Foreign;
    const std::string what = file + (foreign ? " is not a settings store (" : " is damaged (") + failure->what() + ")";
    if (!aside) return inMemoryOnly(what + " and was left in place: " + error);
    found.KeepAsFound(*aside);
    const std::string moved = what + "; moved it aside to " + aside->string();

    if (const auto fresh = load()) return inMemoryOnly(moved + ", but a new file could not be made: " + fresh->what());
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
    const auto failure = Failed([&] { db_->Commit(pending_); });
    if (!failure) {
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
    const std::string error = failure->what();
    lastSaveError_ = "could not write " + path_.string() + ": " + error;
    Log::Error("Settings store: could not save " + std::to_string(pending_.size()) + " change(s) to " + path_.string() +
               ": " + error + "; they are kept and the next save tries again");
    return false;
}
