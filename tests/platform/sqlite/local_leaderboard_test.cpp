/*
 * Runs the local leaderboard through the GameServicesClient interface against real database files
 * in a temporary folder. A fixture opens clients there under a clock the tests can move, and its
 * helpers turn an asynchronous request into a plain return value by calling Poll straight after
 * it. Tests with several players open one client per name on the same folder, so what one player
 * stored has to reach the next through the file. Reports and loads are refused until sign-in
 * completes, so it comes first in tests that need data. The later tests plant damaged, older,
 * empty or unwritable files and check what survives, what is set aside and how many errors are
 * logged.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "platform/gameservices.h"
#include "platform/log.h"
#include "platform/sqlite/file_size_cap.h"
#include "platform/sqlite/store_test_support.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;

namespace {

// Report uses this board unless told otherwise and Load asks for no other, so a score sent
// elsewhere cannot show in a loaded page. The hand-written rows of the older-file test repeat the
// same text and have to change with it.
constexpr const char* kBoard = "leaderboard_high_score";

// A page as "user:rank:value" strings, so a failing order reads at a glance.
std::vector<std::string> Rows(const LeaderboardScoreData& page) {
    std::vector<std::string> out;
    for (const ScoreEntry& e : page.scores) {
        // Takes the display text rather than the number, so values from a thousand up carry
        // commas: 27600 at rank 2 gives "alice:2:27,600".
        out.push_back(e.userID + ":" + std::to_string(e.rank) + ":" + e.formattedValue);
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so the folder, the clock and the captured log all
// start afresh.
class LocalLeaderboardTest : public ::testing::Test {
protected:
    // Several tests provoke errors on purpose and count them through log_, which still records
    // with the echo off. The switch is static and outlives the fixture, so TearDown has to turn it
    // back on for the tests that follow.
    void SetUp() override { Log::SetEchoToStderr(false); }
    void TearDown() override { Log::SetEchoToStderr(true); }

    // The clock handed over reads now_ when it is called, so moving now_ also moves time for a
    // client that is already open. It captures the fixture itself, so a client must not outlive
    // the test.
    std::unique_ptr<GameServicesClient> Open(const std::string& player) {
        return MakeLocalLeaderboard(folder_, player, [this] { return now_; });
    }
    // The callback writes to a local by reference, which holds because Poll delivers it before the
    // function returns. If no answer came, ok would stay false and the sign-in would count as
    // failed.
    static bool SignIn(GameServicesClient& c) {
        bool ok = false;
        c.Authenticate([&](bool success, ResponseStatus) { ok = success; });
        c.Poll();
        return ok;
    }
    // The optional tells a refusal from silence: false is a legitimate answer, while no answer at
    // all fails the test here.
    static bool Report(GameServicesClient& c, int64_t score, const std::string& board = kBoard) {
        std::optional<bool> ok;
        c.ReportScore(score, board, [&](bool success) { ok = success; });
        c.Poll();
        EXPECT_TRUE(ok.has_value());
        return ok.value_or(false);
    }
    // Returns the whole page, status included, so a caller can check a refused load as well as a
    // successful one. A page that never arrives is reported as a failure here and comes back
    // default-constructed.
    static LeaderboardScoreData Load(GameServicesClient& c, int rows = 10,
                                     LeaderboardStart start = LeaderboardStart::TopScores,
                                     LeaderboardCollection collection = LeaderboardCollection::Public,
                                     LeaderboardTimeSpan span = LeaderboardTimeSpan::AllTime) {
        LeaderboardScoreData page;
        bool arrived = false;
        c.LoadScores(kBoard, start, rows, collection, span, [&](LeaderboardScoreData d) {
            page = std::move(d);
            arrived = true;
        });
        c.Poll();
        EXPECT_TRUE(arrived);
        return page;
    }
    // Each player signs in on their own client, the way two people take turns at one machine.
    void ReportAs(const std::string& player, int64_t score) {
        // The client is destroyed on return, so the next player opens the file after this one has
        // let go of it. The helper returns void because a failing ASSERT leaves its function with
        // a plain return.
        auto c = Open(player);
        ASSERT_TRUE(SignIn(*c));
        ASSERT_TRUE(Report(*c, score));
    }
    // Counts one path per damaged database: a -wal or -shm set aside with it has the same stem and
    // would otherwise be counted as well. Directory iteration has no defined order, hence the
    // sort.
    std::vector<fs::path> SetAsideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(folder_)) {
            std::string name = e.path().filename().string();
            if (name.find(".damaged-") != std::string::npos && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos) {
                out.push_back(e.path());
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Has to be declared before folder_, which is initialised from it; members are built in
    // declaration order.
    TempFolder temp_{"cr-leaderboard"};
    const fs::path folder_ = temp_.path();
    // Noon on a Wednesday. Adding whole days keeps the time far from midnight, and the weekday
    // matters to the test of weekly boards.
    std::chrono::system_clock::time_point now_ = std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} + std::chrono::hours{12};
    LogCapture log_;
};

// Before sign-in a request still gets its completion, carrying a refusal: false for a report,
// NotAuthorized for a page, an empty list for users.
TEST_F(LocalLeaderboardTest, NobodyIsSignedInBeforeAuthenticate) {
    auto c = Open("alice");
    EXPECT_FALSE(c->IsAuthenticated());
    EXPECT_EQ(c->GetUserDisplayName(), "");

    EXPECT_FALSE(Report(*c, 500));
    EXPECT_EQ(Load(*c).status, ResponseStatus::NotAuthorized);
    // Optional because an empty list is the expected answer, and a plain vector could not show
    // whether the callback ran at all.
    std::optional<std::vector<UserProfile>> users;
    c->LoadUsers({"alice"}, [&](std::vector<UserProfile> u) { users = std::move(u); });
    c->Poll();
    ASSERT_TRUE(users);
    EXPECT_THAT(*users, IsEmpty());

    // The refused report left no trace.
    ASSERT_TRUE(SignIn(*c));
    EXPECT_EQ(c->GetUserDisplayName(), "alice");
    // Signing in afterwards shows that the refused 500 was dropped rather than queued until the
    // player was known.
    EXPECT_THAT(Load(*c).scores, IsEmpty());
}

TEST_F(LocalLeaderboardTest, CompletionsArriveAtTheNextPollNeverInsideTheCall) {
    auto c = Open("alice");
    std::vector<std::string> arrived;
    c->Authenticate([&](bool ok, ResponseStatus status) {
        arrived.push_back("auth");
        EXPECT_TRUE(ok);
        EXPECT_EQ(status, ResponseStatus::Success);
        // Signed in by the time the answer is read, and what is asked now waits for the next Poll.
        EXPECT_TRUE(c->IsAuthenticated());
        // Asked from inside a running completion. If Poll kept going until its queue was empty,
        // "report" would already arrive in the first Poll; it must wait for the second.
        c->ReportScore(300, kBoard, [&](bool) { arrived.push_back("report"); });
    });
    EXPECT_THAT(arrived, IsEmpty());
    // Authenticate only queues the sign-in as far as the caller can see; the signed-in state
    // changes during Poll, not during the call.
    EXPECT_FALSE(c->IsAuthenticated());

    c->Poll();
    EXPECT_THAT(arrived, ElementsAre("auth"));

    c->LoadScores(kBoard, LeaderboardStart::TopScores, 10, LeaderboardCollection::Public,
                  LeaderboardTimeSpan::AllTime, [&](LeaderboardScoreData) { arrived.push_back("scores"); });
    c->LoadUsers({"alice"}, [&](std::vector<UserProfile>) { arrived.push_back("users"); });
    EXPECT_THAT(arrived, ElementsAre("auth"));

    c->Poll();
    // Completions come in the order of asking. The report was queued during the first Poll, ahead
    // of the two loads, so it leads.
    EXPECT_THAT(arrived, ElementsAre("auth", "report", "scores", "users"));
    // One more Poll with nothing outstanding shows that no completion is delivered twice.
    c->Poll();
    EXPECT_EQ(arrived.size(), 4u);
}

// Equal scores share a rank and the next rank skips past them: bob is 1, the three players on 300
// are all 2, and dave, with four players ahead of him, is 5. Within the tie, the order is that of
// reaching 300, not of first appearing on the board.
TEST_F(LocalLeaderboardTest, RanksShareTiesAndListWhoReachedTheScoreFirst) {
    ReportAs("alice", 300);
    ReportAs("bob", 500);
    ReportAs("carol", 300);
    ReportAs("dave", 100);
    // A first score of 200 puts erin on the board early, but her place in the tie dates from the
    // later 300.
    ReportAs("erin", 200);
    ReportAs("erin", 300);   // reaches the tie last
    ReportAs("alice", 300);  // matching her own best again does not send her to the back

    auto c = Open("dave");
    ASSERT_TRUE(SignIn(*c));
    auto page = Load(*c);
    EXPECT_EQ(page.status, ResponseStatus::Success);
    EXPECT_EQ(page.id, kBoard);
    EXPECT_THAT(Rows(page), ElementsAre("bob:1:500", "alice:2:300", "carol:2:300", "erin:2:300", "dave:5:100"));
}

// Scores are cash: they read as the cash label reads, digits grouped, the player's own entry too.
TEST_F(LocalLeaderboardTest, ScoresReadAsCashAmounts) {
    ReportAs("alice", 27600);
    ReportAs("bob", 1234567);
    ReportAs("carol", 999);
    auto c = Open("carol");
    ASSERT_TRUE(SignIn(*c));
    const auto page = Load(*c);
    EXPECT_THAT(Rows(page), ElementsAre("bob:1:1,234,567", "alice:2:27,600", "carol:3:999"));
    ASSERT_TRUE(page.playerScore);
    EXPECT_EQ(page.playerScore->formattedValue, "999");
    // INT64_MIN is the awkward one: its magnitude does not fit in int64_t, so formatting by
    // negating first and then grouping the digits would overflow.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"}, {1000, "1,000"}, {-1200, "-1,200"}, {INT64_MIN, "-9,223,372,036,854,775,808"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(ScoreDisplayText(value), text);
}

// Each block closes its client before the next one opens, so the scores checked afterwards come
// from the file and not from memory.
TEST_F(LocalLeaderboardTest, KeepsEachPlayersBestScoreAcrossReopening) {
    {
        auto c = Open("alice");
        ASSERT_TRUE(SignIn(*c));
        EXPECT_TRUE(Report(*c, 500));
        EXPECT_TRUE(Report(*c, 300));  // accepted, but a lower score changes nothing
        EXPECT_THAT(Rows(Load(*c)), ElementsAre("alice:1:500"));
    }
    ReportAs("bob", 400);
    {
        auto c = Open("alice");
        ASSERT_TRUE(SignIn(*c));
        EXPECT_THAT(Rows(Load(*c)), ElementsAre("alice:1:500", "bob:2:400"));
        // The best is now 500 from an earlier session: 100 is accepted without effect and 900
        // replaces it, so the comparison has to be made against the stored value.
        EXPECT_TRUE(Report(*c, 100));
        EXPECT_TRUE(Report(*c, 900));
        EXPECT_THAT(Rows(Load(*c)), ElementsAre("alice:1:900", "bob:2:400"));
    }
    // Another leaderboard is kept apart.
    auto c = Open("alice");
    ASSERT_TRUE(SignIn(*c));
    EXPECT_TRUE(Report(*c, 7, "other_board"));
    EXPECT_THAT(Rows(Load(*c)), ElementsAre("alice:1:900", "bob:2:400"));
    // Reopening a file the store wrote itself must pass its own checks without a single error.
    EXPECT_EQ(log_.Count(LogLevel::Error), 0);
}

struct RowCountCase {
    int rowCount;
    std::vector<std::string> expected;
};

// Joins the fixture's helpers with GoogleTest's parameter interface, so each row count runs as a
// test of its own on a new folder.
class LocalLeaderboardRowCount : public LocalLeaderboardTest,
                                 public ::testing::WithParamInterface<RowCountCase> {};

TEST_P(LocalLeaderboardRowCount, ReturnsTheFirstRowsOnly) {
    ReportAs("p1", 50);
    ReportAs("p2", 40);
    ReportAs("p3", 30);
    ReportAs("p4", 20);
    ReportAs("p5", 10);
    auto c = Open("p5");
    ASSERT_TRUE(SignIn(*c));
    auto page = Load(*c, GetParam().rowCount);
    EXPECT_EQ(Rows(page), GetParam().expected);
    // The player's own entry comes with the page even when the page stops short of it.
    ASSERT_TRUE(page.playerScore);
    // Holds for each case, including the counts 0 and -3 where the page has no rows: p5 has the
    // lowest of five scores, so its own entry is rank 5 with value 10.
    EXPECT_EQ(page.playerScore->rank, 5);
    EXPECT_EQ(page.playerScore->value, 10);
}

// Zero and negative counts give an empty page. The negative case matters because SQLite reads a
// negative LIMIT as no limit, which would return all five rows. A count of 25 goes past the end
// and simply yields the five there are.
INSTANTIATE_TEST_SUITE_P(
    Pages, LocalLeaderboardRowCount,
    ::testing::Values(RowCountCase{0, {}}, RowCountCase{-3, {}}, RowCountCase{1, {"p1:1:50"}},
                      RowCountCase{3, {"p1:1:50", "p2:2:40", "p3:3:30"}},
                      RowCountCase{5, {"p1:1:50", "p2:2:40", "p3:3:30", "p4:4:20", "p5:5:10"}},
                      RowCountCase{25, {"p1:1:50", "p2:2:40", "p3:3:30", "p4:4:20", "p5:5:10"}}));

// Signing in does not put a player on the board; without a score the page still lists the others
// and playerScore stays unset.
TEST_F(LocalLeaderboardTest, PlayerWithoutAScoreHasNoOwnEntry) {
    ReportAs("bob", 500);
    auto c = Open("alice");
    ASSERT_TRUE(SignIn(*c));
    auto page = Load(*c);
    EXPECT_THAT(Rows(page), ElementsAre("bob:1:500"));
    EXPECT_FALSE(page.playerScore);
}

TEST_F(LocalLeaderboardTest, PlayerCenteredPagesAndTheSocialCollection) {
    // Gives p1 to p7 the scores 99 down to 93, so each player's number is also their rank.
    for (int i = 1; i <= 7; ++i) ReportAs("p" + std::to_string(i), 100 - i);
    auto mid = Open("p5");
    ASSERT_TRUE(SignIn(*mid));
    // Three rows around rank 5 are ranks 4 to 6, one neighbour on each side.
    EXPECT_THAT(Rows(Load(*mid, 3, LeaderboardStart::PlayerCentered)),
                ElementsAre("p4:4:96", "p5:5:95", "p6:6:94"));
    // The social collection here holds the player alone, and ranks are worked out within the
    // collection: p5 is 1 here though 5 on the public board.
    auto social = Load(*mid, 10, LeaderboardStart::TopScores, LeaderboardCollection::Social);
    EXPECT_THAT(Rows(social), ElementsAre("p5:1:95"));
    ASSERT_TRUE(social.playerScore);
    EXPECT_EQ(social.playerScore->rank, 1);

    // At the bottom there is nothing below to show, so the page reaches further up.
    auto last = Open("p7");
    ASSERT_TRUE(SignIn(*last));
    // Centring on rank 7 would want ranks 6 to 8. Nothing is at 8, so the window slides up to 5 to
    // 7 and keeps its three rows.
    EXPECT_THAT(Rows(Load(*last, 3, LeaderboardStart::PlayerCentered)),
                ElementsAre("p5:5:95", "p6:6:94", "p7:7:93"));
    // Without an entry of one's own, a centred page is the top of the board.
    auto newcomer = Open("zed");
    ASSERT_TRUE(SignIn(*newcomer));
    EXPECT_THAT(Rows(Load(*newcomer, 2, LeaderboardStart::PlayerCentered)),
                ElementsAre("p1:1:99", "p2:2:98"));
}

// Bests are kept separately per day, per week and for all time, so a score can lead one board
// while changing nothing on another.
TEST_F(LocalLeaderboardTest, DayAndWeekBoardsHoldOnlyTheirPeriodsBest) {
    auto c = Open("alice");
    ASSERT_TRUE(SignIn(*c));
    auto rows = [&](LeaderboardTimeSpan span) {
        return Rows(Load(*c, 10, LeaderboardStart::TopScores, LeaderboardCollection::Public, span));
    };
    ASSERT_TRUE(Report(*c, 800));  // Wednesday 4 March
    // The same client stays open while the clock moves, so the current period has to be worked out
    // per request and not once at opening.
    now_ += std::chrono::days{1};
    ASSERT_TRUE(Report(*c, 300));  // Thursday
    EXPECT_THAT(rows(LeaderboardTimeSpan::Daily), ElementsAre("alice:1:300"));
    EXPECT_THAT(rows(LeaderboardTimeSpan::Weekly), ElementsAre("alice:1:800"));
    EXPECT_THAT(rows(LeaderboardTimeSpan::AllTime), ElementsAre("alice:1:800"));

    // Thursday plus four days is Monday, where a new week begins, so both the day's and the week's
    // boards are empty before anything is reported.
    now_ += std::chrono::days{4};  // Monday 9 March: a new week, nothing reported yet
    EXPECT_THAT(rows(LeaderboardTimeSpan::Daily), IsEmpty());
    EXPECT_THAT(rows(LeaderboardTimeSpan::Weekly), IsEmpty());
    // Far below the all-time 800, yet it has to be stored as the new week's best; dropping any
    // report under the all-time best would lose it.
    ASSERT_TRUE(Report(*c, 200));
    EXPECT_THAT(rows(LeaderboardTimeSpan::Weekly), ElementsAre("alice:1:200"));
    EXPECT_THAT(rows(LeaderboardTimeSpan::AllTime), ElementsAre("alice:1:800"));
}

// A player is known once signed in, even without a score, as alice is here. Unknown ids are left
// out with no placeholder, so positions in the answer do not match those in the request: bob is
// asked for third and arrives second.
TEST_F(LocalLeaderboardTest, LoadUsersAnswersKnownPlayersInTheOrderAsked) {
    ReportAs("bob", 10);
    auto c = Open("alice");
    ASSERT_TRUE(SignIn(*c));
    std::vector<UserProfile> users;
    c->LoadUsers({"alice", "nobody", "bob"}, [&](std::vector<UserProfile> u) { users = std::move(u); });
    c->Poll();
    EXPECT_THAT(users, ElementsAre(Field(&UserProfile::id, "alice"), Field(&UserProfile::id, "bob")));
    EXPECT_EQ(users[1].userName, "bob");
}

TEST_F(LocalLeaderboardTest, AnEmptyPlayerNameCannotSignIn) {
    auto c = Open("");
    // NotAuthorized marks a refusal because of the name; a store that cannot be opened answers
    // InternalError instead.
    std::optional<ResponseStatus> status;
    c->Authenticate([&](bool ok, ResponseStatus s) {
        EXPECT_FALSE(ok);
        status = s;
    });
    c->Poll();
    EXPECT_EQ(status, ResponseStatus::NotAuthorized);
    EXPECT_FALSE(c->IsAuthenticated());
    EXPECT_TRUE(log_.Contains("player name is empty"));
}

// --- a damaged file -----------------------------------------------------------------------------

// A file whose rows live in its -wal (as an earlier build left them) and fail the read-back: the
// file and its -wal are set aside exactly as found, nothing folded in or deleted first.
TEST_F(LocalLeaderboardTest, ADamagedFileIsSetAsideWithItsWalUntouched) {
    const fs::path file = folder_ / "leaderboard.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // The name column has no declared type, so SQLite keeps 42 as an integer where a name
        // should be text.
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL;"
                     "CREATE TABLE players(player_id TEXT PRIMARY KEY, player_name);"
                     "INSERT INTO players VALUES('alice', 42);",
                     nullptr, nullptr, nullptr);
        // Closing the last connection normally folds the -wal into the file and deletes it. This
        // setting prevents that, so the rows stay in the -wal.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(db);
    }
    // Both files are read before the store opens the folder, since any change made by opening is
    // exactly what the comparison has to catch.
    const std::string main = ReadFile(file);
    const std::string wal = ReadFile(file.string() + "-wal");
    ASSERT_GT(wal.size(), 0u);
    log_.Clear();

    auto c = Open("carol");
    const auto aside = SetAsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    // Compared inside EXPECT_TRUE so that a failure prints the message and not the bytes of two
    // databases.
    EXPECT_TRUE(ReadFile(aside[0]) == main) << "the damaged file was changed before it was set aside";
    // The -wal has to carry the new name of its file, because SQLite finds a -wal by the database
    // name plus that suffix.
    EXPECT_TRUE(ReadFile(aside[0].string() + "-wal") == wal) << "its -wal was changed or deleted";
    EXPECT_EQ(log_.Count(LogLevel::Error), 1);
}

// A file written before rows carried check values holds the player's real scores: it is taken over
// with all of them, and from then on damage inside a value shows as in any other file.
TEST_F(LocalLeaderboardTest, AFileWithoutCheckValuesIsTakenOverWithItsScores) {
    const fs::path file = folder_ / "leaderboard.db";
    // bob's row is inserted before alice's, but her reached_seq is 1 and his is 2, so she must be
    // listed first in their tie at 500.
    WriteFile(file, SqliteBytes("CREATE TABLE players("
                               "  player_id TEXT PRIMARY KEY, player_name TEXT NOT NULL) STRICT;"
                               "CREATE TABLE scores("
                               "  leaderboard_id TEXT NOT NULL, span TEXT NOT NULL, period INTEGER NOT NULL,"
                               "  player_id TEXT NOT NULL, best_score INTEGER NOT NULL, reached_seq INTEGER NOT NULL,"
                               "  PRIMARY KEY(leaderboard_id, span, period, player_id)) STRICT;"
                               "INSERT INTO players VALUES('alice', 'alice'), ('bob', 'bob'), ('carol', 'carol');"
                               "INSERT INTO scores VALUES('leaderboard_high_score', 'all', 0, 'bob', 500, 2),"
                               "  ('leaderboard_high_score', 'all', 0, 'alice', 500, 1),"
                               "  ('leaderboard_high_score', 'all', 0, 'carol', 300, 3);"));
    {
        auto c = Open("carol");
        ASSERT_TRUE(SignIn(*c));
        EXPECT_THAT(Rows(Load(*c)), ElementsAre("alice:1:500", "bob:1:500", "carol:3:300"));
        std::vector<UserProfile> users;
        c->LoadUsers({"alice", "bob"}, [&](std::vector<UserProfile> u) { users = std::move(u); });
        c->Poll();
        EXPECT_THAT(users, ElementsAre(Field(&UserProfile::userName, "alice"), Field(&UserProfile::userName, "bob")));
        // Writes to the file after the takeover, so the next block sees old and new rows side by
        // side: carol's 600 takes rank 1 and the pair at 500 moves to a shared 2.
        EXPECT_TRUE(Report(*c, 600));
    }
    {
        auto c = Open("carol");
        ASSERT_TRUE(SignIn(*c));
        EXPECT_THAT(Rows(Load(*c)), ElementsAre("carol:1:600", "alice:2:500", "bob:2:500"));
    }
    EXPECT_TRUE(SetAsideFiles().empty());
    // Taking over an older file counts as normal work: no error is logged and nothing is set
    // aside.
    EXPECT_EQ(log_.Count(LogLevel::Error), 0);

    // No client is open at this point, so the bytes can be read, altered and written back without
    // a connection interfering.
    const std::string damaged = FlipOnPage(ReadFile(file), "scores", "alice", 5);
    WriteFile(file, damaged);
    // The client is dropped at once: opening alone has to find the damage, before anyone signs in.
    Open("carol");
    const auto aside = SetAsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), damaged);
    EXPECT_EQ(log_.Count(LogLevel::Error), 1);
}

TEST_F(LocalLeaderboardTest, AnEmptyFileStartsAnEmptyBoardAndSaysSo) {
    // SQLite accepts a zero-length file as a new database without complaint, so the error expected
    // below has to come from the store itself.
    WriteFile(folder_ / "leaderboard.db", "");
    auto c = Open("carol");
    EXPECT_TRUE(SetAsideFiles().empty());
    EXPECT_EQ(log_.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log_.Contains("is empty (0 bytes)"));
    ASSERT_TRUE(SignIn(*c));
    EXPECT_TRUE(Report(*c, 50));
    EXPECT_THAT(Rows(Load(*c)), ElementsAre("carol:1:50"));
}

// --- a file that cannot be opened ---------------------------------------------------------------

TEST_F(LocalLeaderboardTest, AnUnusableLocationIsLeftAloneAndSignInFails) {
    const fs::path notAFolder = folder_ / "plain-file";
    WriteFile(notAFolder, "mine");
    fs::create_directory(folder_ / "leaderboard.db");  // where the file should be, a folder
    // Two ways for a location to fail: the given folder is really a plain file, or a directory
    // sits where the database file belongs. Neither counts as a damaged store, so nothing may be
    // renamed or replaced.
    for (const fs::path& where : {notAFolder, folder_}) {
        SCOPED_TRACE(where.string());
        log_.Clear();
        auto c = MakeLocalLeaderboard(where, "alice");
        EXPECT_EQ(log_.Count(LogLevel::Error), 1);
        std::optional<ResponseStatus> status;
        c->Authenticate([&](bool ok, ResponseStatus s) {
            EXPECT_FALSE(ok);
            status = s;
        });
        c->Poll();
        // Opening still returns a client; the failure reaches the caller as InternalError at
        // sign-in.
        EXPECT_EQ(status, ResponseStatus::InternalError);
        EXPECT_FALSE(c->IsAuthenticated());
    }
    EXPECT_EQ(ReadFile(notAFolder), "mine");
    EXPECT_TRUE(fs::is_directory(folder_ / "leaderboard.db"));
    EXPECT_TRUE(SetAsideFiles().empty());
}

// --- a full disk --------------------------------------------------------------------------------

TEST_F(LocalLeaderboardTest, AReportThatCannotBeWrittenAnswersFalseAndLosesNothing) {
    auto c = Open("alice");
    ASSERT_TRUE(SignIn(*c));
    ASSERT_TRUE(Report(*c, 500));
    log_.Clear();
    {
        // The cap applies to this block only, so the loads and reports after it run with normal
        // writes.
        FileSizeCap full(1);
        EXPECT_FALSE(Report(*c, 900));
    }
    EXPECT_EQ(log_.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log_.Contains("Cannot store score 900"));
    // The same client goes on working after the failed write and still shows the last stored best.
    EXPECT_THAT(Rows(Load(*c)), ElementsAre("alice:1:500"));
    // 700 lies between the stored 500 and the failed 900. Had any part of the 900 survived, the
    // reopened board would show it in place of 700.
    EXPECT_TRUE(Report(*c, 700));
    c.reset();

    auto again = Open("alice");
    ASSERT_TRUE(SignIn(*again));
    EXPECT_THAT(Rows(Load(*again)), ElementsAre("alice:1:700"));
    EXPECT_TRUE(SetAsideFiles().empty());
}

TEST(DefaultLocalPlayerName, PrefersTheEnvironmentsPlayerName) {
    const char* saved = std::getenv("CLEARROUND_PLAYER");
    // Copied because setenv may invalidate the pointer getenv returned. The pointer itself is
    // afterwards used only to tell a variable that was set from one that was not, which decides
    // whether it is restored or removed.
    std::string savedValue = saved ? saved : "";
    setenv("CLEARROUND_PLAYER", "Rider One", 1);
    EXPECT_EQ(DefaultLocalPlayerName(), "Rider One");
    setenv("CLEARROUND_PLAYER", "", 1);
    EXPECT_NE(DefaultLocalPlayerName(), "");
    if (saved) {
        setenv("CLEARROUND_PLAYER", savedValue.c_str(), 1);
    } else {
        unsetenv("CLEARROUND_PLAYER");
    }
}

}  // namespace
