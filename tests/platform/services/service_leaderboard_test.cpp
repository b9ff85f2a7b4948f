// The shared leaderboard's client against the real service and a private redis-server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/gameservices.h"
#include "platform/log.h"
#include "platform/web.h"
#include "support/board_process.h"
#include "support/redis_process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
constexpr const char* kBoard = "CgkIcr0und0001EAIQ";

class ServiceLeaderboardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        redis_ = new RedisProcess();
        redis_->Start();
        board_ = new BoardProcess(CR_BOARD_EXE, redis_->address(), {kBoard});
        board_->Start();
    }
    static void TearDownTestSuite() {
        delete board_;
        delete redis_;
    }
    void SetUp() override {
        if (!redis_->running()) redis_->Start();
        board_->Start();
        ASSERT_EQ(std::system(("redis-cli -s " + redis_->socket() + " FLUSHALL >/dev/null").c_str()), 0);
        web_ = MakeCurlWebBackend();
        Web::Install(web_.get());
        Web::SetOffline(false);
    }
    void TearDown() override {
        Web::Install(nullptr);
        web_.reset();
    }

    // The client's pauses before sending again run on now_, which only the test moves on.
    std::unique_ptr<GameServicesClient> Client(const fs::path& folder, const std::string& name = "Anna") {
        return MakeServiceLeaderboard(folder, board_->url(), name, [this] { return now_; });
    }
    // The service goes away. The game's idle connections are closed first: the service's orderly
    // stop otherwise waits out their keep-alive time (5 s) before it lets go of them.
    void StopBoard() {
        Web::Install(nullptr);
        web_ = MakeCurlWebBackend();
        Web::Install(web_.get());
        board_->Stop();
    }
    int FailedSends(const LogCapture& log) const {
        int n = 0;
        for (const LogLine& l : log.lines()) n += l.text.find("; it waits in the outbox.") != std::string::npos;
        return n;
    }
    // Frames of the game: web transfers move on and the client delivers what is due.
    static bool RunUntil(GameServicesClient& c, const std::function<bool()>& done, int seconds = 15) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Web::Poll();
            c.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    static bool SignIn(GameServicesClient& c) {
        std::optional<bool> ok;
        c.Authenticate([&](bool success, ResponseStatus) { ok = success; });
        return RunUntil(c, [&] { return ok.has_value(); }) && *ok;
    }
    static std::optional<bool> Report(GameServicesClient& c, int64_t score) {
        std::optional<bool> answer;
        c.ReportScore(score, kBoard, [&](bool ok) { answer = ok; });
        RunUntil(c, [&] { return answer.has_value(); });
        return answer;
    }
    static LeaderboardScoreData Page(GameServicesClient& c) {
        std::optional<LeaderboardScoreData> page;
        c.LoadScores(kBoard, LeaderboardStart::TopScores, 10, LeaderboardCollection::Public,
                     LeaderboardTimeSpan::AllTime, [&](LeaderboardScoreData d) { page = std::move(d); });
        RunUntil(c, [&] { return page.has_value(); });
        return page.value_or(LeaderboardScoreData{});
    }
    size_t OutboxSize() const {
        std::ifstream in(folder_ / "leaderboard-outbox.json");
        if (!in) return 0;
        return json::parse(in)["reports"].size();
    }
    json Account() const {
        std::ifstream in(folder_ / "leaderboard-account.json");
        return json::parse(in)["accounts"][0];
    }
    // Report-id records the service holds for a player: one per report that reached it.
    static long long ReportRecords(const std::string& playerId) {
        return redis_->CountKeys("cr:report:" + playerId + ":*");
    }

    static inline RedisProcess* redis_ = nullptr;
    static inline BoardProcess* board_ = nullptr;
    std::unique_ptr<WebBackend> web_;
    TempFolder temp_{"cr-board-client"};
    const fs::path folder_ = temp_.path();
    std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::now();
};

TEST_F(ServiceLeaderboardTest, SignInRegistersOnceAndKeepsTheTokenInAPrivateFile) {
    LogCapture log;
    auto client = Client(folder_);
    EXPECT_FALSE(client->IsAuthenticated());
    int answers = 0;
    // Two sign-ins while the first is under way share one registration.
    for (int i = 0; i < 2; ++i) client->Authenticate([&](bool ok, ResponseStatus) { answers += ok ? 1 : 100; });
    ASSERT_TRUE(RunUntil(*client, [&] { return answers >= 2; }));
    EXPECT_EQ(answers, 2);
    EXPECT_TRUE(client->IsAuthenticated());
    EXPECT_EQ(client->GetUserDisplayName(), "Anna");

    struct stat st{};
    ASSERT_EQ(stat((folder_ / "leaderboard-account.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const json account = Account();
    const std::string token = account["token"];
    ASSERT_FALSE(token.empty());
    for (const LogLine& line : log.lines()) EXPECT_EQ(line.text.find(token.substr(token.find('.') + 1)), std::string::npos) << line.text;

    // The next run signs in from the file, with no registration.
    auto again = Client(folder_);
    EXPECT_TRUE(again->IsAuthenticated());
    EXPECT_TRUE(SignIn(*again));
    EXPECT_EQ(Account()["id"], account["id"]);
    ASSERT_EQ(Report(*again, 250), true);
    EXPECT_EQ(Page(*again).playerScore->userID, account["id"]);
}

// Sent again after a pause that doubles with every failure (1 s, 2 s, ...), and only then.
TEST_F(ServiceLeaderboardTest, AReportMadeWhileTheServiceIsDownArrivesOnceItIsBack) {
    LogCapture log;
    auto client = Client(folder_);
    ASSERT_TRUE(SignIn(*client));
    StopBoard();
    EXPECT_EQ(Report(*client, 700), false);  // queued, not on the board
    EXPECT_EQ(OutboxSize(), 1u);
    EXPECT_EQ(FailedSends(log), 1);

    // A few frames without the clock moving: no new attempt.
    for (int i = 0; i < 20; ++i) {
        Web::Poll();
        client->Poll();
    }
    EXPECT_EQ(FailedSends(log), 1);
    now_ += std::chrono::milliseconds(999);
    client->Poll();
    EXPECT_EQ(FailedSends(log), 1) << "sent again before the first pause of 1 s was over";
    now_ += std::chrono::milliseconds(1);
    ASSERT_TRUE(RunUntil(*client, [&] { return FailedSends(log) == 2; }));
    now_ += std::chrono::milliseconds(1999);
    client->Poll();
    EXPECT_EQ(FailedSends(log), 2) << "the second pause is 2 s";

    board_->Start();
    now_ += std::chrono::milliseconds(1);
    ASSERT_TRUE(RunUntil(*client, [&] { return OutboxSize() == 0; }));
    EXPECT_EQ(FailedSends(log), 2);
    const LeaderboardScoreData page = Page(*client);
    ASSERT_EQ(page.status, ResponseStatus::Success);
    ASSERT_TRUE(page.playerScore);
    EXPECT_EQ(page.playerScore->value, 700);
    EXPECT_EQ(ReportRecords(Account()["id"]), 1);
}

TEST_F(ServiceLeaderboardTest, AReportMadeWhileRedisIsDownArrivesOnceItIsBack) {
    auto client = Client(folder_);
    ASSERT_TRUE(SignIn(*client));
    redis_->Stop();
    EXPECT_EQ(Report(*client, 321), false);
    EXPECT_EQ(OutboxSize(), 1u);
    redis_->Start();
    now_ += std::chrono::seconds(1);  // the pause after the service's 503
    ASSERT_TRUE(RunUntil(*client, [&] { return OutboxSize() == 0; }));
    EXPECT_EQ(Page(*client).playerScore->value, 321);
    EXPECT_EQ(ReportRecords(Account()["id"]), 1);
}

TEST_F(ServiceLeaderboardTest, PagesAnswerWithTheStatusesOfTheClient) {
    auto anna = Client(folder_, "Anna");
    ASSERT_TRUE(SignIn(*anna));
    ASSERT_EQ(Report(*anna, 900), true);

    LeaderboardScoreData fresh = Page(*anna);
    ASSERT_EQ(fresh.status, ResponseStatus::Success);
    ASSERT_EQ(fresh.scores.size(), 1u);
    EXPECT_EQ(fresh.scores[0].formattedValue, "900");
    EXPECT_EQ(fresh.scores[0].rank, 1);

    std::optional<std::vector<UserProfile>> users;
    anna->LoadUsers({fresh.scores[0].userID}, [&](std::vector<UserProfile> u) { users = std::move(u); });
    ASSERT_TRUE(RunUntil(*anna, [&] { return users.has_value(); }));
    ASSERT_EQ(users->size(), 1u);
    EXPECT_EQ((*users)[0].userName, "Anna");

    // Unreachable: the last page received, marked stale; names known from before.
    StopBoard();
    LeaderboardScoreData stale = Page(*anna);
    EXPECT_EQ(stale.status, ResponseStatus::SuccessWithStale);
    ASSERT_EQ(stale.scores.size(), 1u);
    EXPECT_EQ(stale.scores[0].value, 900);
    users.reset();
    anna->LoadUsers({fresh.scores[0].userID}, [&](std::vector<UserProfile> u) { users = std::move(u); });
    ASSERT_TRUE(RunUntil(*anna, [&] { return users.has_value(); }));
    EXPECT_EQ(users->size(), 1u);

    // A client that never received a page has nothing to show.
    const fs::path other = folder_ / "other";
    fs::create_directories(other);
    fs::copy_file(folder_ / "leaderboard-account.json", other / "leaderboard-account.json");
    auto twin = Client(other);
    EXPECT_EQ(Page(*twin).status, ResponseStatus::NetworkError);

    // A token the service does not know is not authorised.
    board_->Start();
    json acct = json::parse(std::ifstream(other / "leaderboard-account.json"));
    std::string token = acct["accounts"][0]["token"];
    token.back() = token.back() == '0' ? '1' : '0';
    acct["accounts"][0]["token"] = token;
    std::ofstream(other / "leaderboard-account.json") << acct.dump();
    auto forged = Client(other);
    EXPECT_EQ(Page(*forged).status, ResponseStatus::NotAuthorized);

    // Nobody signed in: no request, NotAuthorized and false.
    auto signedOut = Client(folder_ / "nobody");
    EXPECT_EQ(Page(*signedOut).status, ResponseStatus::NotAuthorized);
    EXPECT_EQ(Report(*signedOut, 5), false);
}

TEST_F(ServiceLeaderboardTest, ADamagedOutboxIsSetAsideAndNothingElseIsLost) {
    {
        std::ofstream(folder_ / "leaderboard-outbox.json") << "{\"reports\": [{\"reportId\": ";
    }
    LogCapture log;
    auto client = Client(folder_);
    EXPECT_THAT(log.lines(), ::testing::Contains(::testing::Field(&LogLine::text, ::testing::HasSubstr("damaged"))));
    EXPECT_TRUE(fs::exists(folder_ / "leaderboard-outbox.json.damaged-1"));
    ASSERT_TRUE(SignIn(*client));
    EXPECT_EQ(Report(*client, 42), true);
    EXPECT_EQ(OutboxSize(), 0u);
}

// A named pipe in place of the account or the outbox would block the game on opening it: both are
// refused unread, and signing in and reporting replace them with files of their own.
TEST_F(ServiceLeaderboardTest, AnAccountOrOutboxThatIsNoRegularFileHoldsNothingUp) {
    for (const char* file : {"leaderboard-account.json", "leaderboard-outbox.json"})
        ASSERT_EQ(mkfifo((folder_ / file).c_str(), 0600), 0);
    LogCapture log;
    auto making = std::async(std::launch::async, [&] { return Client(folder_); });
    if (making.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the client still waits on its files after 10 s";
        // A writer that comes and goes lets a blocked open return; the files are read one by one.
        while (making.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            for (const char* file : {"leaderboard-account.json", "leaderboard-outbox.json"}) {
                const int w = open((folder_ / file).c_str(), O_WRONLY | O_NONBLOCK);
                if (w >= 0) close(w);
            }
        }
    }
    auto client = making.get();
    EXPECT_THAT(log.lines(), ::testing::Contains(::testing::Field(
                                 &LogLine::text, ::testing::HasSubstr("leaderboard-account.json is not a regular file"))));
    EXPECT_THAT(log.lines(), ::testing::Contains(::testing::Field(
                                 &LogLine::text, ::testing::HasSubstr("leaderboard-outbox.json is not a regular file"))));
    ASSERT_TRUE(SignIn(*client));
    EXPECT_EQ(Report(*client, 64), true);
    EXPECT_TRUE(fs::is_regular_file(folder_ / "leaderboard-account.json"));
}

}  // namespace
