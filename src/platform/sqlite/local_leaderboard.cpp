// The embedded local leaderboard, kept in an SQLite file beside the player's settings.
//
// Tables:
//   players(player_id, player_name, crc)  everyone who signed in here; the id is the name itself
//   scores(leaderboard_id, span, period, player_id, best_score, reached_seq, crc)
//     one best score per player, leaderboard and board period: span 'all' (period 0), 'day' (UTC
//     days since 1970) and 'week' (Monday-to-Sunday UTC weeks). reached_seq grows with every
//     improving report, so among equal scores the one reached first sorts first; a wall clock
//     could go backwards or tie.
//   crc, in both tables, is a check value over the row's other columns, written with the row and
//   compared when the file is opened: a flipped byte inside a score or a name passes SQLite's own
//   checks, which cover the pages and the indexes but not what a value was, and would otherwise read
//   back as another value.
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <deque>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/gameservices.h"
#include "platform/log.h"
#include "platform/sqlite/found_files.h"
#include "platform/store.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "leaderboard.db";

struct SqlFailure {
    int code;
    std::string message;
};

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

[[noreturn]] void Fail(sqlite3* db, int rc) {
    throw SqlFailure{rc, std::string(sqlite3_errmsg(db)) + " (SQLite code " + std::to_string(rc) + ")"};
}

void Exec(sqlite3* db, const char* sql) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(db, rc);
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            Fail(db, rc);
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::string_view text) {
        Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int index, int64_t value) {
        Check(sqlite3_bind_int64(stmt_, index, value));
        return *this;
    }
    // True while there is a row to read.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail(db_, rc);
    }
    void Run() {
        while (Step()) {
        }
    }
    // Ready to run again with new bindings.
    void Reset() { sqlite3_reset(stmt_); }
    int Columns() const { return sqlite3_column_count(stmt_); }
    int64_t Int(int col) const {
        Expect(col, SQLITE_INTEGER);
        return sqlite3_column_int64(stmt_, col);
    }
    std::string Text(int col) const {
        Expect(col, SQLITE_TEXT);
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
    }

private:
    void Check(int rc) const {
        if (rc != SQLITE_OK) Fail(db_, rc);
    }
    // A value of the wrong kind means the file is not one of ours, or was damaged.
    void Expect(int col, int type) const {
        if (sqlite3_column_type(stmt_, col) != type) {
            throw SqlFailure{SQLITE_CORRUPT, "unexpected value in column '" +
                                                 std::string(sqlite3_column_name(stmt_, col)) + "'"};
        }
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Damage that setting the file aside cures; anything else (I/O errors, a full disk, a read-only
// folder, a lock) is left alone, since moving the file would lose nothing but fix nothing either.
bool IsDamage(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ||
           primary == SQLITE_ERROR;  // a table of ours with other columns: not a leaderboard file
}

// FNV-1a over a row's columns in order, each text preceded by its length so that no two rows read
// alike: every step is a bijection of the state, so any single changed byte changes the result.
constexpr uint64_t kCheckStart = 14695981039346656037ull;
void Mix(uint64_t& h, int64_t value) {
    for (int i = 0; i < 8; ++i) h = (h ^ ((static_cast<uint64_t>(value) >> (8 * i)) & 0xff)) * 1099511628211ull;
}
void Mix(uint64_t& h, std::string_view text) {
    Mix(h, static_cast<int64_t>(text.size()));
    for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
}

int64_t PlayerCheck(std::string_view id, std::string_view name) {
    uint64_t h = kCheckStart;
    Mix(h, id);
    Mix(h, name);
    return std::bit_cast<int64_t>(h);
}

int64_t ScoreCheck(std::string_view board, std::string_view span, int64_t period, std::string_view player,
                   int64_t score, int64_t seq) {
    uint64_t h = kCheckStart;
    Mix(h, board);
    Mix(h, span);
    Mix(h, period);
    Mix(h, player);
    Mix(h, score);
    Mix(h, seq);
    return std::bit_cast<int64_t>(h);
}

// How each of our tables is read back at open, and how its check value is made from a row read.
struct Table {
    const char* name;
    const char* columns;  // every column but crc, in the order the check covers them
    int64_t (*check)(const Statement& row);
};

const Table kTables[] = {
    {"players", "player_id, player_name",
     [](const Statement& r) { return PlayerCheck(r.Text(0), r.Text(1)); }},
    {"scores", "leaderboard_id, span, period, player_id, best_score, reached_seq",
     [](const Statement& r) { return ScoreCheck(r.Text(0), r.Text(1), r.Int(2), r.Text(3), r.Int(4), r.Int(5)); }},
};

int64_t PeriodOf(LeaderboardTimeSpan span, std::chrono::system_clock::time_point now) {
    const int64_t day = std::chrono::floor<std::chrono::days>(now.time_since_epoch()).count();
    switch (span) {
        case LeaderboardTimeSpan::Daily: return day;
        // 1970-01-01 was a Thursday: shifting by three days starts every week on a Monday.
        case LeaderboardTimeSpan::Weekly: {
            const int64_t shifted = day + 3;
            return shifted / 7 - (shifted % 7 < 0 ? 1 : 0);  // rounded down, also before 1970
        }
        case LeaderboardTimeSpan::AllTime: break;
    }
    return 0;
}

std::string Timestamp(std::chrono::system_clock::time_point now) {
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

class LocalLeaderboard : public GameServicesClient {
public:
    LocalLeaderboard(fs::path folder, std::string playerName,
                     std::function<std::chrono::system_clock::time_point()> clock)
        : folder_(std::move(folder)), file_(folder_ / kFileName), playerName_(std::move(playerName)),
          clock_(clock ? std::move(clock) : [] { return std::chrono::system_clock::now(); }) {
        Open();
    }

    bool IsAuthenticated() const override { return signedIn_; }

    void Authenticate(AuthenticateCallback done) override {
        auto answer = [&](bool ok, ResponseStatus status) {
            Queue([this, ok, status, done = std::move(done)] {
                if (ok) signedIn_ = true;
                if (done) done(ok, status);
            });
        };
        if (playerName_.empty()) {
            Log::Error("Cannot sign in to the local leaderboard: the player name is empty.");
            return answer(false, ResponseStatus::NotAuthorized);
        }
        if (!db_) Open();  // a folder that was unusable at start-up may be usable now
        if (!db_) return answer(false, ResponseStatus::InternalError);
        // A file that can only be read shows its board; the name is recorded once it can be written.
        if (readOnly_) return answer(true, ResponseStatus::Success);
        try {
            Statement(db_.get(),
                      "INSERT INTO players(player_id, player_name, crc) VALUES(?1, ?2, ?3) "
                      "ON CONFLICT(player_id) DO NOTHING")
                .Bind(1, playerName_)
                .Bind(2, playerName_)
                .Bind(3, PlayerCheck(playerName_, playerName_))
                .Run();
        } catch (const SqlFailure& f) {
            // A file that cannot be written (a read-only folder, a full disk) still shows its board.
            const int primary = f.code & 0xff;
            if (primary == SQLITE_READONLY || primary == SQLITE_FULL || primary == SQLITE_IOERR) {
                Log::Error("Cannot record '" + playerName_ + "' in the leaderboard file " + file_.string() + " (" +
                           f.message + "); its scores are shown, and new ones may not be stored this run.");
                return answer(true, ResponseStatus::Success);
            }
            Log::Error("Cannot sign in '" + playerName_ + "' to the local leaderboard: " + f.message);
            return answer(false, ResponseStatus::InternalError);
        }
        answer(true, ResponseStatus::Success);
    }

    void LoadScores(std::string leaderboardId, LeaderboardStart start, int rowCount,
                    LeaderboardCollection collection, LeaderboardTimeSpan timeSpan,
                    ScoresCallback done) override {
        LeaderboardScoreData data;
        data.id = std::move(leaderboardId);
        if (!signedIn_) {
            data.status = ResponseStatus::NotAuthorized;
        } else {
            try {
                FillPage(data, start, rowCount, collection, timeSpan);
                data.status = ResponseStatus::Success;
            } catch (const SqlFailure& f) {
                Log::Error("Cannot read leaderboard '" + data.id + "': " + f.message);
                data = LeaderboardScoreData{ResponseStatus::InternalError, std::move(data.id), {}, std::nullopt};
            }
        }
        Queue([data = std::move(data), done = std::move(done)]() mutable {
            if (done) done(std::move(data));
        });
    }

    void LoadUsers(std::vector<std::string> ids, UsersCallback done) override {
        std::vector<UserProfile> users;
        if (signedIn_) {
            try {
                Statement q(db_.get(), "SELECT player_name FROM players WHERE player_id = ?1");
                for (const std::string& id : ids) {
                    q.Bind(1, id);
                    if (q.Step()) users.push_back({id, q.Text(0)});
                    q.Reset();
                }
            } catch (const SqlFailure& f) {
                Log::Error("Cannot read the local leaderboard's players: " + f.message);
                users.clear();
            }
        }
        Queue([users = std::move(users), done = std::move(done)]() mutable {
            if (done) done(std::move(users));
        });
    }

    std::string GetUserDisplayName() const override { return signedIn_ ? playerName_ : std::string(); }

    void ReportScore(int64_t score, std::string leaderboardId, ReportCallback done) override {
        bool stored = false;
        if (!signedIn_) {
            Log::Error("Cannot report score " + std::to_string(score) + " to leaderboard '" + leaderboardId +
                       "': nobody is signed in.");
        } else {
            try {
                Store(score, leaderboardId);
                stored = true;
            } catch (const SqlFailure& f) {
                if (!sqlite3_get_autocommit(db_.get())) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
                Log::Error("Cannot store score " + std::to_string(score) + " on leaderboard '" + leaderboardId +
                           "' in " + file_.string() + ": " + f.message);
            }
        }
        Queue([stored, done = std::move(done)] {
            if (done) done(stored);
        });
    }

    void Poll() override {
        if (queue_.empty()) return;  // a frame with nothing to deliver costs nothing
        std::deque<std::function<void()>> due;
        due.swap(queue_);
        // Nothing here touches the client once delivering starts: a callback may destroy it.
        for (auto& deliver : due) deliver();
    }

private:
    struct Row {
        std::string playerId;
        int64_t score;
    };

    void Queue(std::function<void()> deliver) { queue_.push_back(std::move(deliver)); }

    // Opens the file, setting a damaged one aside once. Leaves db_ empty if the file is unusable.
    void Open() {
        // Read before SQLite is let near the file: it applies the side files at its first read.
        const FoundFiles found = FoundFiles::Read(file_);
        const std::string stamp = Timestamp(clock_());
        std::string cannotWrite;  // why the file can at most be read this run
        auto setAside = [&](const char* suffix, const std::string& why) {
            const std::string side = file_.string() + suffix;
            std::string error;
            if (const auto aside = found.SetAside(suffix, stamp, error)) {
                Log::Error("The leaderboard file's " + side + " does not belong to it (" + why + "); set it aside as " +
                           aside->string() + " and read the file without it.");
                return true;
            }
            cannotWrite = side + " does not belong to it (" + why + ") and cannot be set aside: " + error;
            return false;
        };
        if (const std::string why = found.JournalMismatch(); !why.empty()) setAside("-journal", why);
        if (const std::string why = found.WalMismatch(false); cannotWrite.empty() && !why.empty()) setAside("-wal", why);
        SqlFailure failure{};
        if (cannotWrite.empty()) {
            if (TryOpen(failure)) return;
            // A -wal that breaks a file which is sound without it is not that file's log.
            const bool walRead = found.wal && !found.wal->empty() && found.WalMismatch(false).empty();
            if (IsDamage(failure.code) && walRead && SoundWithout(*found.db) &&
                setAside("-wal", "read with it, the file fails its checks: " + failure.message)) {
                if (TryOpen(failure)) return;
            }
            if (cannotWrite.empty() && !IsDamage(failure.code)) cannotWrite = failure.message;
        }
        if (!cannotWrite.empty()) {
            if (OpenReadOnly()) {
                Log::Error("The leaderboard file " + file_.string() + " can be read but not written (" + cannotWrite +
                           "); its scores are shown, and new ones cannot be stored this run.");
                return;
            }
            Log::Error("Cannot open the leaderboard file " + file_.string() + ": " + cannotWrite +
                       "; the leaderboard is unavailable.");
            return;
        }
        std::string aside;
        std::error_code ec = SetAside(aside);
        if (ec) {
            Log::Error("The leaderboard file " + file_.string() + " is damaged (" + failure.message +
                       ") and could not be moved to " + aside + ": " + ec.message() +
                       "; the leaderboard is unavailable.");
            return;
        }
        found.KeepAsFound(aside);
        Log::Error("The leaderboard file " + file_.string() + " is damaged (" + failure.message +
                   "); moved it to " + aside + " and started an empty leaderboard.");
        if (!TryOpen(failure)) {
            Log::Error("Cannot open the leaderboard file " + file_.string() + ": " + failure.message +
                       "; the leaderboard is unavailable.");
        }
    }

    // A table without check values, written by an earlier build, with the check value each row is to get.
    struct Unchecked {
        const Table* table;
        std::vector<std::pair<int64_t, int64_t>> rows;  // rowid, check value
    };

    // Every check that only reads: the pages and indexes, the tables, every row against its check
    // value. Throws SqlFailure for what fails.
    static void CheckContents(sqlite3* db, std::vector<Unchecked>& unchecked, bool& hasTables) {
        {
            // integrity_check, not quick_check: it also holds every index against its table. The
            // pages are read through the primary-key indexes, and a flipped byte in an index entry
            // would put another player's name on the board, or hide a score, without a word.
            // At a leaderboard's size it costs about what reading every row below does.
            Statement check(db, "PRAGMA integrity_check");
            if (check.Step()) {
                std::string verdict = check.Text(0);
                if (verdict != "ok") throw SqlFailure{SQLITE_CORRUPT, verdict};
            }
        }
        std::vector<const Table*> present;
        {
            std::string others;
            Statement tables(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
            while (tables.Step()) {
                const std::string name = tables.Text(0);
                const auto ours = std::find_if(std::begin(kTables), std::end(kTables),
                                               [&](const Table& t) { return name == t.name; });
                if (ours != std::end(kTables))
                    present.push_back(&*ours);
                else
                    others += (others.empty() ? "" : ", ") + name;
            }
            if (!others.empty())
                throw SqlFailure{SQLITE_NOTADB, "not a leaderboard: it holds tables of another program: " + others};
        }
        hasTables = !present.empty();
        // Some damage shows only when its row is read, and a flipped byte inside a value only when
        // the row's check value is compared, so every row is read and checked now rather than mid-game.
        for (const Table* t : present) {
            bool checked = false;
            {
                Statement column(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = 'crc'");
                checked = column.Bind(1, t->name).Step();
            }
            const std::string select =
                std::string("SELECT ") + t->columns + ", rowid" + (checked ? ", crc" : "") + " FROM " + t->name;
            Statement rows(db, select.c_str());
            const int rowid = rows.Columns() - (checked ? 2 : 1);
            if (!checked) unchecked.push_back({t, {}});
            for (int64_t n = 1; rows.Step(); ++n) {
                const int64_t check = t->check(rows);
                if (!checked)
                    unchecked.back().rows.emplace_back(rows.Int(rowid), check);
                else if (rows.Int(rowid + 1) != check)
                    throw SqlFailure{SQLITE_CORRUPT, "row " + std::to_string(n) + " of " + t->name +
                                                         " does not read back as it was written"};
            }
        }
    }

    // Whether `bytes`, the file without its side files, hold a sound leaderboard: read in memory, so
    // the file itself is not touched.
    static bool SoundWithout(const std::string& bytes) {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
        Db db(raw);
        if (rc != SQLITE_OK) return false;
        auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
        if (!copy) return false;
        std::copy(bytes.begin(), bytes.end(), copy);
        if (bytes.size() > 19) copy[18] = copy[19] = 1;  // a copy in memory has no log to keep
        if (sqlite3_deserialize(db.get(), "main", copy, static_cast<sqlite3_int64>(bytes.size()),
                                static_cast<sqlite3_int64>(bytes.size()),
                                SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
            return false;
        try {
            std::vector<Unchecked> unchecked;
            bool hasTables = false;
            CheckContents(db.get(), unchecked, hasTables);
            return hasTables;
        } catch (const SqlFailure&) {
            return false;
        }
    }

    // The file as it lies, for reading only: no side file or lock is looked at and nothing is
    // created beside it, so it opens where nothing can be written (a read-only folder, a full disk).
    bool OpenReadOnly() {
        std::error_code ec;
        if (!fs::is_regular_file(file_, ec)) return false;
        const std::string uri = FoundFiles::ImmutableUri(file_);
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        Db db(raw);
        if (rc != SQLITE_OK) return false;
        sqlite3_extended_result_codes(db.get(), 1);
        try {
            std::vector<Unchecked> unchecked;
            bool hasTables = false;
            CheckContents(db.get(), unchecked, hasTables);
            if (!hasTables) return false;
        } catch (const SqlFailure&) {
            return false;
        }
        db_ = std::move(db);
        readOnly_ = true;
        return true;
    }

    // Checks the file before anything is written to it, so that a file set aside is exactly the
    // one found: the journal mode and the tables come only once it has passed.
    bool TryOpen(SqlFailure& failure) {
        db_.reset();
        readOnly_ = false;
        std::string why;
        if (!MakeFolderDurably(folder_, why)) {
            failure = {SQLITE_CANTOPEN, why};
            return false;
        }
        if (std::string head; !LooksLikeADatabase(head)) {
            failure = {SQLITE_NOTADB, head};
            return false;
        }
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        Db db(raw);
        if (rc != SQLITE_OK) {
            failure = {rc, raw ? sqlite3_errmsg(raw) : "out of memory"};
            return false;
        }
        sqlite3_extended_result_codes(db.get(), 1);
        // Closing a file that failed a check must not fold its -wal into it, nor delete the -wal.
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        try {
            std::vector<Unchecked> unchecked;
            bool hasTables = false;
            CheckContents(db.get(), unchecked, hasTables);
            // The same durability as the settings store: a rollback journal with full sync, so a
            // stored score lives in the database file itself.
            Exec(db.get(), "PRAGMA journal_mode=DELETE");
            Exec(db.get(), "PRAGMA synchronous=FULL");
            // A table without check values was written by an earlier build, and its scores are the
            // player's own: setting the file aside would lose them all to guard against a flipped byte
            // that nothing can tell any more. So once it has passed every other check, each row gets its
            // check value, all in one durable transaction (a crash midway leaves the file as it was, to
            // be taken over at the next open); from then on such damage shows like in any other file.
            if (!unchecked.empty()) {
                Exec(db.get(), "BEGIN IMMEDIATE");
                for (const Unchecked& u : unchecked) {
                    const std::string name = u.table->name;
                    Exec(db.get(), ("ALTER TABLE " + name + " ADD COLUMN crc INTEGER NOT NULL DEFAULT 0").c_str());
                    Statement fill(db.get(), ("UPDATE " + name + " SET crc = ?1 WHERE rowid = ?2").c_str());
                    for (const auto& [rowid, check] : u.rows) {
                        fill.Bind(1, check).Bind(2, rowid).Run();
                        fill.Reset();
                    }
                }
                Exec(db.get(), "COMMIT");
            }
            Exec(db.get(),
                 "CREATE TABLE IF NOT EXISTS players("
                 "  player_id TEXT PRIMARY KEY, player_name TEXT NOT NULL, crc INTEGER NOT NULL) STRICT;"
                 "CREATE TABLE IF NOT EXISTS scores("
                 "  leaderboard_id TEXT NOT NULL, span TEXT NOT NULL, period INTEGER NOT NULL,"
                 "  player_id TEXT NOT NULL, best_score INTEGER NOT NULL, reached_seq INTEGER NOT NULL,"
                 "  crc INTEGER NOT NULL, PRIMARY KEY(leaderboard_id, span, period, player_id)) STRICT;");
        } catch (const SqlFailure& f) {
            failure = f;
            return false;
        }
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        db_ = std::move(db);
        return true;
    }

    // SQLite takes a file shorter than its header for a new database and writes over it; such a
    // file is damage. A missing or empty file is a new leaderboard (an empty one is said once).
    bool LooksLikeADatabase(std::string& why) const {
        std::error_code ec;
        if (!fs::exists(file_, ec)) return true;
        const std::uintmax_t size = fs::file_size(file_, ec);
        if (ec) return true;  // SQLite says what is wrong with it
        if (size == 0) {
            Log::Error("The leaderboard file " + file_.string() + " is empty (0 bytes); starting an empty leaderboard.");
            return true;
        }
        std::ifstream in(file_, std::ios::binary);
        if (!in) return true;
        char head[16] = {};
        in.read(head, sizeof head);
        const bool magic = in.gcount() == 16 && std::equal(head, head + 16, "SQLite format 3");
        if (magic && size >= 100) return true;
        why = "not a database: " + std::to_string(size) + (size == 1 ? " byte" : " bytes") + " without SQLite's header";
        return false;
    }

    // Moves the file and its companions to a name no earlier damaged file has taken.
    std::error_code SetAside(std::string& aside) {
        const std::string base = file_.string() + ".damaged-" + Timestamp(clock_());
        aside = base;
        std::error_code ec;
        for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n) {
            aside = base + "-" + std::to_string(n);
        }
        fs::rename(file_, aside, ec);
        if (ec) return ec;
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            fs::path from = file_.string() + suffix;
            std::error_code missing;
            if (fs::exists(from, missing)) {
                fs::rename(from, aside + suffix, ec);
                if (ec) return ec;
            }
        }
        return {};
    }

    void Store(int64_t score, const std::string& leaderboardId) {
        const auto now = clock_();
        Exec(db_.get(), "BEGIN IMMEDIATE");
        int64_t seq = 0;
        {
            Statement next(db_.get(), "SELECT COALESCE(MAX(reached_seq), 0) + 1 FROM scores");
            next.Step();
            seq = next.Int(0);
        }
        Statement upsert(db_.get(),
                         "INSERT INTO scores(leaderboard_id, span, period, player_id, best_score, reached_seq, crc) "
                         "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) "
                         "ON CONFLICT(leaderboard_id, span, period, player_id) DO UPDATE SET "
                         "  best_score = excluded.best_score, reached_seq = excluded.reached_seq, crc = excluded.crc "
                         "  WHERE excluded.best_score > scores.best_score");
        for (auto span : {LeaderboardTimeSpan::AllTime, LeaderboardTimeSpan::Daily, LeaderboardTimeSpan::Weekly}) {
            const int64_t period = PeriodOf(span, now);
            upsert.Bind(1, leaderboardId)
                .Bind(2, SpanWord(span))
                .Bind(3, period)
                .Bind(4, playerName_)
                .Bind(5, score)
                .Bind(6, seq)
                .Bind(7, ScoreCheck(leaderboardId, SpanWord(span), period, playerName_, score, seq));
            upsert.Run();
            upsert.Reset();
        }
        Exec(db_.get(), "COMMIT");
    }

    void FillPage(LeaderboardScoreData& data, LeaderboardStart start, int rowCount,
                  LeaderboardCollection collection, LeaderboardTimeSpan timeSpan) {
        std::vector<Row> rows;
        {
            Statement q(db_.get(),
                        "SELECT player_id, best_score FROM scores "
                        "WHERE leaderboard_id = ?1 AND span = ?2 AND period = ?3 "
                        "ORDER BY best_score DESC, reached_seq ASC, player_id ASC");
            q.Bind(1, data.id).Bind(2, SpanWord(timeSpan)).Bind(3, PeriodOf(timeSpan, clock_()));
            while (q.Step()) {
                std::string id = q.Text(0);
                if (collection == LeaderboardCollection::Social && id != playerName_) continue;
                rows.push_back({std::move(id), q.Int(1)});
            }
        }
        std::vector<ScoreEntry> ranked;
        ranked.reserve(rows.size());
        std::optional<size_t> mine;
        for (size_t i = 0; i < rows.size(); ++i) {
            int rank = (i > 0 && rows[i].score == rows[i - 1].score) ? ranked.back().rank : static_cast<int>(i) + 1;
            ranked.push_back({rows[i].playerId, rank, rows[i].score, ScoreDisplayText(rows[i].score)});
            if (rows[i].playerId == playerName_) mine = i;
        }
        if (mine) data.playerScore = ranked[*mine];
        if (rowCount < 1) return;

        const size_t count = std::min(ranked.size(), static_cast<size_t>(rowCount));
        size_t first = 0;
        if (start == LeaderboardStart::PlayerCentered && mine) {
            const size_t before = (count - 1) / 2;
            first = std::min(*mine > before ? *mine - before : 0, ranked.size() - count);
        }
        data.scores.assign(ranked.begin() + static_cast<std::ptrdiff_t>(first),
                           ranked.begin() + static_cast<std::ptrdiff_t>(first + count));
    }

    fs::path folder_;
    fs::path file_;
    std::string playerName_;
    std::function<std::chrono::system_clock::time_point()> clock_;
    Db db_;
    bool readOnly_ = false;  // the file could be read but not written: scores are shown, none stored
    bool signedIn_ = false;
    std::deque<std::function<void()>> queue_;
};

}  // namespace

std::unique_ptr<GameServicesClient> MakeLocalLeaderboard(const std::filesystem::path& dataFolder,
                                                         std::string playerName,
                                                         std::function<std::chrono::system_clock::time_point()> clock) {
    return std::make_unique<LocalLeaderboard>(dataFolder, std::move(playerName), std::move(clock));
}

std::string DefaultLocalPlayerName() {
    if (const char* env = std::getenv("CLEARROUND_PLAYER"); env && *env) return env;
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
    if (const char* user = std::getenv("USER"); user && *user) return user;
    return "Player";
}
