#pragma once
// The settings store: the player's progress, cash and settings as a persistent map from text keys to
// 32-bit integers and 32-bit floats.
//
// Reads and writes work on memory only; Save() makes every change since the last good Save durable
// in one transaction. All calls come from the game's main thread; nothing here takes a lock.
//
// Game code goes through the static facade `Store`. When no store is installed the facade works on
// a process-wide in-memory store, so tests of game code need no file.
#include <cstdint>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class SettingsStore {
public:
    // Opens (creating when needed) "settings.db" in `folder`, creating the folder too. Never throws:
    // - a damaged file (not a database, truncated, failing the integrity check or holding a row that
    //   cannot be read back exactly) is moved aside as "settings.db.damaged-YYYYMMDD-HHMMSS" together
    //   with its -wal/-shm/-journal files, one error line names both paths, and the store starts empty;
    // - when the file cannot be written (a read-only folder, no space, an I/O error) but can be read,
    //   its values are read as they lie, without its side files, and one error line says so; the file
    //   is left as it is, and every Save with changes returns false and logs why;
    // - when the folder or file cannot be used at all, one error line is logged, the file is left as
    //   it is, and the store works in memory only for this run, its Saves failing the same way.
    // - a -journal or -wal beside the file that does not belong to it (another store's, an older
    //   one, not a journal or log at all; see platform/sqlite/found_files.h) is renamed to
    //   "<side file>.stray-YYYYMMDD-HHMMSS" before SQLite can apply it, with one error line, and the
    //   file is read without it; one left by a save cut off is applied, as SQLite does.
    // - a file too short to be a database (SQLite would take it for a new one and write over it)
    //   is damage, and so is a sound SQLite file of another program (tables other than ours): both
    //   are set aside the same way;
    // - a 0-byte file starts an empty store, and one error line says so.
    // When a save returns, the database file alone holds it: the save is committed to the -wal and
    // folded into the file by a full checkpoint before Save returns, so the -wal only ever holds a
    // copy of the last save, and damage to it loses nothing.
    // `vfsName` names a registered SQLite file-system layer; tests use it to inject faults. Empty means
    // the system's own.
    static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& folder, std::string_view vfsName = {});
    // A store without a file. Its Save always succeeds: there is nothing to make durable.
    static std::unique_ptr<SettingsStore> InMemory();

    // Changes not saved are dropped on close: only Save writes to the file. On purpose: every write
    // in the game is followed by its Save, and a phone's system ends an app without running any
    // destructor, so a save here would only hide a missing Save from every test and clean exit.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A key holding the other kind of value reads as absent for these two: the default comes back.
    int GetInt(std::string_view key, int def) const;
    float GetFloat(std::string_view key, float def) const;
    // Floats keep their exact bit pattern, NaN payloads and -0.0 included.
    void SetInt(std::string_view key, int v);
    void SetFloat(std::string_view key, float v);
    bool HasKey(std::string_view key) const;  // of either kind
    void DeleteKey(std::string_view key);

    // Commits every pending set and delete in one transaction; when it returns true they are on
    // storage and survive a crash or power loss. On failure it logs one error line, returns false and
    // keeps the changes both in memory and pending, so the next Save tries them again; what was on
    // storage before stays as it was.
    bool Save();

    // Changes that no Save has made durable yet: after a failed Save (a full disk, a store kept in
    // memory because its file could not be used) until one succeeds. `unsavedReason` says why.
    bool HasUnsavedChanges() const { return !pending_.empty(); }
    const std::string& unsavedReason() const { return lastSaveError_; }

    // Saves that committed something to the file since it was opened: the web build copies the
    // file to the browser's storage after each.
    std::uint64_t commits() const { return commits_; }

    // The database file; empty for an in-memory store.
    const std::filesystem::path& path() const { return path_; }

private:
    struct Value {
        enum class Kind : std::uint8_t { Int, Float } kind;
        std::uint32_t bits;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    template <class T>
    using KeyMap = std::unordered_map<std::string, T, KeyHash, std::equal_to<>>;
    struct Database;  // the file behind the store; absent for an in-memory one

    SettingsStore();
    const Value* Find(std::string_view key) const;
    void Put(std::string_view key, Value v);

    std::filesystem::path path_;
    std::string unusableReason_;  // why a store with a path has no file this run
    std::string lastSaveError_;
    std::unique_ptr<Database> db_;
    KeyMap<Value> values_;
    KeyMap<Value> saved_;                   // what the file holds
    KeyMap<std::optional<Value>> pending_;  // nullopt: delete at the next Save
    std::uint64_t commits_ = 0;
};

// The facade game code calls. It reads and writes the installed store, or the built-in in-memory
// store while none is installed. It does not own what it is given.
class Store {
public:
    static void Install(SettingsStore* s);  // nullptr goes back to the in-memory store
    static SettingsStore* Installed();      // what Install was given, nullptr when nothing is
    static int GetInt(std::string_view key, int def = 0);
    static float GetFloat(std::string_view key, float def = 0.f);
    static void SetInt(std::string_view key, int v);
    static void SetFloat(std::string_view key, float v);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static bool Save();
};

// One data folder, one game: a process that uses the folder holds its lock for as long as it runs,
// so a second game on the same folder is told so instead of overwriting the first one's saves.
// The lock is the kernel's (flock on "clearround.lock"), so it goes with the process however it ends.
class DataFolderLock {
public:
    enum class Result { Held, InUse, Unavailable };
    // Creates the folder when needed (MakeFolderDurably). InUse: another process holds it; `error` says so, with that
    // process's id when it wrote one. Unavailable: the folder or the lock file cannot be made (the
    // store then reports the folder as unusable on its own); `error` says why, and nothing is held.
    static Result Acquire(const std::filesystem::path& folder, std::unique_ptr<DataFolderLock>& lock,
                          std::string& error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    static constexpr const char* kFileName = "clearround.lock";

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_;
};

// Creates `folder` and its missing parents and makes the new directory entries durable, so that a
// first save survives a power cut together with the folder that holds it. On failure says why.
bool MakeFolderDurably(const std::filesystem::path& folder, std::string& error);
// Syncs `folder` itself, so that a file just made or renamed in it survives a power cut (best
// effort: a folder that cannot be opened is left as it is).
void SyncFolder(const std::filesystem::path& folder);
// The local time `when` as "YYYYMMDD-HHMMSS", the stamp a damaged or stray file is set aside with.
std::string SetAsideStamp(std::chrono::system_clock::time_point when);

// The user's data folder: `flagValue` when given, else $CLEARROUND_DATA_DIR, else
// $XDG_DATA_HOME/clearround, else ~/.local/share/clearround. Empty values count as not given, and a
// relative XDG_DATA_HOME is ignored as the XDG rules ask.
std::filesystem::path ResolveDataFolder(std::optional<std::string> flagValue);

