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
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/gameservices.h"
#include "platform/log.h"
#include "platform/sqlite/found_files.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_file.h"
#include "platform/sqlite/sqlite_statement.h"
#include "platform/store.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "leaderboard.db";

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
    int64_t (*check)(const SqliteStatement& row);
};

const Table kTables[] = {
    {"players", "player_id, player_name",
     [](const SqliteStatement& r) { return PlayerCheck(r.Text(0), r.Text(1)); }},
    {"scores", "leaderboard_id, span, period, player_id, best_score, reached_seq",
     [](const SqliteStatement& r) { return ScoreCheck(r.Text(0), r.Text(1), r.Int(2), r.Text(3), r.Int(4), r.Int(5)); }},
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
            SqliteStatement(db_->get(),
                      "INSERT INTO players(player_id, player_name, crc) VALUES(?1, ?2, ?3) "
                      "ON CONFLICT(player_id) DO NOTHING")
                .Bind(1, playerName_)
                .Bind(2, playerName_)
                .Bind(3, PlayerCheck(playerName_, playerName_))
                .Run();
        } catch (const SqliteError& f) {
            // A file that cannot be written (a read-only folder, a full disk) still shows its board.
            const int primary = f.code() & 0xff;
            if (primary == SQLITE_READONLY || primary == SQLITE_FULL || primary == SQLITE_IOERR) {
                Log::Error("Cannot record '" + playerName_ + "' in the leaderboard file " + file_.string() + " (" +
                           f.what() + "); its scores are shown, and new ones may not be stored this run.");
                return answer(true, ResponseStatus::Success);
            }
            Log::Error("Cannot sign in '" + playerName_ + "' to the local leaderboard: " + f.what());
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
            } catch (const SqliteError& f) {
                Log::Error("Cannot read leaderboard '" + data.id + "': " + f.what());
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
                SqliteStatement q(db_->get(), "SELECT player_name FROM players WHERE player_id = ?1");
                for (const std::string& id : ids) {
                    q.Bind(1, id);
                    if (q.Step()) users.push_back({id, q.Text(0)});
                    q.Reset();
                }
            } catch (const SqliteError& f) {
                Log::Error("Cannot read the local leaderboard's players: " + std::string(f.what()));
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
            } catch (const SqliteError& f) {
                db_->RollBack();
                Log::Error("Cannot store score " + std::to_string(score) + " on leaderboard '" + leaderboardId +
                           "' in " + file_.string() + ": " + f.what());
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
        const std::string stamp = FoundFiles::Stamp(clock_());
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
        std::optional<SqliteError> failure;
        if (cannotWrite.empty()) {
            if (!(failure = TryOpen(found))) return;
            // A -wal that breaks a file which is sound without it is not that file's log.
            const bool walRead = found.wal && !found.wal->empty() && found.WalMismatch(false).empty();
            if (failure->damage() && walRead && found.db && SoundWithout(*found.db) &&
                setAside("-wal", std::string("read with it, the file fails its checks: ") + failure->what())) {
                if (!(failure = TryOpen(found))) return;
            }
            if (cannotWrite.empty() && !failure->damage()) cannotWrite = failure->what();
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
        const std::string what = "The leaderboard file " + file_.string() +
                                 (failure->kind() == SqliteError::Kind::Foreign ? " is not a leaderboard (" : " is damaged (") +
                                 failure->what() + ")";
        std::string error;
        const auto aside = found.SetAsideAsDamaged(FoundFiles::Stamp(clock_()), error);
        if (!aside) {
            Log::Error(what + " and " + error + "; the leaderboard is unavailable.");
            return;
        }
        found.KeepAsFound(*aside);
        Log::Error(what + "; moved it to " + aside->string() + " and started an empty leaderboard.");
        if (const auto fresh = TryOpen(FoundFiles{})) {
            Log::Error("Cannot open the leaderboard file " + file_.string() + ": " + fresh->what() +
                       "; the leaderboard is unavailable.");
        }
    }

    // A table without check values, written by an earlier build, with the check value each row is to get.
    struct Unchecked {
        const Table* table;
        std::vector<std::pair<int64_t, int64_t>> rows;  // rowid, check value
    };

    // Every check that only reads: the pages and indexes, the tables, every row against its check
    // value. Throws SqliteError for what fails; says whether the file holds any of our tables.
    static bool CheckContents(SqliteFile& file, std::vector<Unchecked>& unchecked) {
        return file.ReadingContents([&] {
            // integrity_check, not quick_check: it also holds every index against its table. The
            // pages are read through the primary-key indexes, and a flipped byte in an index entry
            // would put another player's name on the board, or hide a score, without a word.
            // At a leaderboard's size it costs about what reading every row below does.
            file.CheckPages(true);
            std::vector<std::string> names;
            for (const Table& t : kTables) names.emplace_back(t.name);
            std::vector<const Table*> present;
            for (const std::string& name : file.Tables(names))
                present.push_back(&*std::find_if(std::begin(kTables), std::end(kTables),
                                                 [&](const Table& t) { return name == t.name; }));
            // Some damage shows only when its row is read, and a flipped byte inside a value only when
            // the row's check value is compared, so every row is read and checked now rather than mid-game.
            for (const Table* t : present) {
                const bool checked = file.HasColumn(t->name, "crc");
                const std::string select =
                    std::string("SELECT ") + t->columns + ", rowid" + (checked ? ", crc" : "") + " FROM " + t->name;
                SqliteStatement rows(file.get(), select.c_str());
                const int rowid = rows.Columns() - (checked ? 2 : 1);
                if (!checked) unchecked.push_back({t, {}});
                for (int64_t n = 1; rows.Step(); ++n) {
                    const int64_t check = t->check(rows);
                    if (!checked)
                        unchecked.back().rows.emplace_back(rows.Int(rowid), check);
                    else if (rows.Int(rowid + 1) != check)
                        throw SqliteError(SqliteError::Kind::Damaged, SQLITE_CORRUPT,
                                          "row " + std::to_string(n) + " of " + t->name +
                                              " does not read back as it was written");
                }
            }
            return !present.empty();
        });
    }

    // Whether `bytes`, the file without its side files, hold a sound leaderboard: read in memory, so
    // the file itself is not touched.
    static bool SoundWithout(const std::string& bytes) {
        try {
            SqliteFile copy = SqliteFile::OpenCopy(bytes);
            std::vector<Unchecked> unchecked;
            return CheckContents(copy, unchecked);
        } catch (const SqliteError&) {
            return false;
        }
    }

    // The file as it lies, for reading only (a read-only folder, a full disk).
    bool OpenReadOnly() {
        std::error_code ec;
        if (!fs::is_regular_file(file_, ec)) return false;
        try {
            auto file = std::make_unique<SqliteFile>(SqliteFile::OpenImmutable(file_));
            std::vector<Unchecked> unchecked;
            if (!CheckContents(*file, unchecked)) return false;
            db_ = std::move(file);
        } catch (const SqliteError&) {
            return false;
        }
        readOnly_ = true;
        return true;
    }

    // Checks the file before anything is written to it, so that a file set aside is exactly the
    // one found: the journal mode and the tables come only once it has passed. What failed, if anything.
    // `found`: what lay at the path when it was read.
    std::optional<SqliteError> TryOpen(const FoundFiles& found) {
        db_.reset();
        readOnly_ = false;
        std::string why;
        if (!MakeFolderDurably(folder_, why)) return SqliteError(SqliteError::Kind::Unusable, SQLITE_CANTOPEN, why);
        if (found.kind() == FoundFiles::Kind::NotSqlite)
            return SqliteError(SqliteError::Kind::Damaged, SQLITE_NOTADB, found.NotSqliteReason());
        if (found.kind() == FoundFiles::Kind::Empty)
            Log::Error("The leaderboard file " + file_.string() + " is empty (0 bytes); starting an empty leaderboard.");
        try {
            auto file = std::make_unique<SqliteFile>(SqliteFile::Open(file_));
            file->ReadingContents([&] { Prepare(*file); });
            file->Accept();
            db_ = std::move(file);
        } catch (const SqliteError& e) {
            return e;
        }
        return std::nullopt;
    }

    static void Prepare(SqliteFile& file) {
        std::vector<Unchecked> unchecked;
        CheckContents(file, unchecked);
        // The same durability as the settings store: a rollback journal with full sync, so a
        // stored score lives in the database file itself.
        file.Exec("PRAGMA journal_mode=DELETE");
        file.Exec("PRAGMA synchronous=FULL");
        // A table without check values was written by an earlier build, and its scores are the
        // player's own: setting the file aside would lose them all to guard against a flipped byte
        // that nothing can tell any more. So once it has passed every other check, each row gets its
        // check value, all in one durable transaction (a crash midway leaves the file as it was, to
        // be taken over at the next open); from then on such damage shows like in any other file.
        if (!unchecked.empty()) {
            file.Exec("BEGIN IMMEDIATE");
            for (const Unchecked& u : unchecked) {
                const std::string name = u.table->name;
                file.Exec(("ALTER TABLE " + name + " ADD COLUMN crc INTEGER NOT NULL DEFAULT 0").c_str());
                SqliteStatement fill(file.get(), ("UPDATE " + name + " SET crc = ?1 WHERE rowid = ?2").c_str());
                for (const auto& [rowid, check] : u.rows) {
                    fill.Bind(1, check).Bind(2, rowid).Run();
                    fill.Reset();
                }
            }
            file.Exec("COMMIT");
        }
        file.Exec(
            "CREATE TABLE IF NOT EXISTS players("
            "  player_id TEXT PRIMARY KEY, player_name TEXT NOT NULL, crc INTEGER NOT NULL) STRICT;"
            "CREATE TABLE IF NOT EXISTS scores("
            "  leaderboard_id TEXT NOT NULL, span TEXT NOT NULL, period INTEGER NOT NULL,"
            "  player_id TEXT NOT NULL, best_score INTEGER NOT NULL, reached_seq INTEGER NOT NULL,"
            "  crc INTEGER NOT NULL, PRIMARY KEY(leaderboard_id, span, period, player_id)) STRICT;");
    }

    void Store(int64_t score, const std::string& leaderboardId) {
        const auto now = clock_();
        db_->Exec("BEGIN IMMEDIATE");
        int64_t seq = 0;
        {
            SqliteStatement next(db_->get(), "SELECT COALESCE(MAX(reached_seq), 0) + 1 FROM scores");
            next.Step();
            seq = next.Int(0);
        }
        SqliteStatement upsert(db_->get(),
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
        db_->Exec("COMMIT");
    }

    void FillPage(LeaderboardScoreData& data, LeaderboardStart start, int rowCount,
                  LeaderboardCollection collection, LeaderboardTimeSpan timeSpan) {
        std::vector<Row> rows;
        {
            SqliteStatement q(db_->get(),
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
    std::unique_ptr<SqliteFile> db_;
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
