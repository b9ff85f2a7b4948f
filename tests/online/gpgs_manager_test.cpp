// The leaderboard gateway: signed-in query, sign-in hook and score posting.
#include "online/gpgs_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "online/gpgs_ids.h"
#include "platform/log.h"
#include "platform/services/scripted_game_services.h"
#include "shell/game_config.h"

namespace {

// Drives the static score gateway against a scripted client that the fixture owns and installs
// globally. Requests are recorded by the client at once, but its answers arrive only with Poll, so
// the tests look at the state on both sides of that call. Each test starts from the default
// configuration. The client is uninstalled in teardown, while it still exists, so the global never
// outlives it.
class GPGSManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        GameConfig::ResetToDefaults();
        GameServices::Install(&client);
    }
    void TearDown() override {
        GameServices::Install(nullptr);
        Log::SetEchoToStderr(true);
    }
    ScriptedGameServices client;
};

TEST_F(GPGSManagerTest, SignedOutAnswersFalseInsideTheCallAndAsksNothing) {
    // An optional tells a callback that never ran apart from one that ran with false.
    std::optional<bool> answer;
    GPGSManager::PostScore(500, [&](bool ok) { answer = ok; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer);
    EXPECT_TRUE(client.reportedScores().empty());

    GameServices::Install(nullptr);
    EXPECT_FALSE(GPGSManager::isAuthenticated());
    // Without the reset, the false left by the first post would satisfy the last check even if
    // this callback never ran.
    answer.reset();
    GPGSManager::PostScore(500, [&](bool ok) { answer = ok; });
    EXPECT_EQ(answer, std::optional<bool>(false));
}

TEST_F(GPGSManagerTest, SignedInQueryIsAskedEveryTime) {
    EXPECT_FALSE(GPGSManager::isAuthenticated());
    client.SetAuthenticated(true);
    EXPECT_TRUE(GPGSManager::isAuthenticated());
    client.SetAuthenticated(false);
    EXPECT_FALSE(GPGSManager::isAuthenticated());
}

struct PostCase {
    int score;
    bool clientSays;
};
class GPGSPostScore : public GPGSManagerTest, public ::testing::WithParamInterface<PostCase> {};

TEST_P(GPGSPostScore, ReportsTheWidenedScoreAndAnswersWithTheClientsFlagLater) {
    client.SetAuthenticated(true);
    client.SetReportResult(GetParam().clientSays);
    std::optional<bool> answer;
    GPGSManager::PostScore(GetParam().score, [&](bool ok) { answer = ok; });
    EXPECT_FALSE(answer.has_value()) << "answered inside the call";
    ASSERT_EQ(client.reportedScores().size(), 1u);
    EXPECT_EQ(client.reportedScores()[0].score, static_cast<int64_t>(GetParam().score));
    EXPECT_EQ(client.reportedScores()[0].leaderboardId, GPGSIds::leaderboard_high_score());
    client.Poll();
    EXPECT_EQ(answer, std::optional<bool>(GetParam().clientSays));
}

// The two ends of int and a negative score show that the value is passed on without clamping. The
// rows with false show that the callback gets the client's flag, not a fixed success; the last one
// does so with a score of 0.
INSTANTIATE_TEST_SUITE_P(Scores, GPGSPostScore,
                         ::testing::Values(PostCase{1500, true}, PostCase{INT_MAX, true}, PostCase{-200, true},
                                           PostCase{INT_MIN, false}, PostCase{0, false}));

// Covers both ways an answer is given: the first post is refused inside the call, the second is
// answered by Poll. Only the second reaches the client, so the single reported score is 2.
TEST_F(GPGSManagerTest, AnEmptyResponseIsNotCalled) {
    GPGSManager::PostScore(1, nullptr);
    client.SetAuthenticated(true);
    GPGSManager::PostScore(2, nullptr);
    client.Poll();
    ASSERT_EQ(client.reportedScores().size(), 1u);
    EXPECT_EQ(client.reportedScores()[0].score, 2);
}

TEST_F(GPGSManagerTest, LeaderboardIdComesFromTheConfiguration) {
    EXPECT_EQ(GPGSIds::leaderboard_high_score(), GameConfig::Get().leaderboardId);
    EXPECT_EQ(GPGSIds::leaderboard_high_score().size(), 18u);
}

TEST_F(GPGSManagerTest, SignInAuthenticatesAndLogsTheResult) {
    LogCapture log;
    client.SetAuthenticateResult(true, ResponseStatus::Success);
    GPGSManager::SignIn();
    EXPECT_EQ(client.authenticateCalls(), 1);
    client.Poll();
    EXPECT_TRUE(GPGSManager::isAuthenticated());
    ASSERT_EQ(log.lines().size(), 1u);
    // The result is logged at Error level even when sign-in succeeds, so a filter on that level
    // still lets it through.
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text, "Success");
    EXPECT_EQ(log.lines()[0].origin, "leaderboard sign-in");

    // Already signed in, so the client is not asked again and the count stays at 1.
    GPGSManager::SignIn();  // the next home scene's overlay closing
    EXPECT_EQ(client.authenticateCalls(), 1);

    // Emptied so that the failure's line is the only one and sits at index 0. Signing out first is
    // needed too, or SignIn would return without asking.
    log.Clear();
    client.SetAuthenticated(false);
    client.SetAuthenticateResult(false, ResponseStatus::NetworkError);
    GPGSManager::SignIn();
    client.Poll();
    EXPECT_FALSE(GPGSManager::isAuthenticated());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "error: NetworkError");
}

TEST_F(GPGSManagerTest, SignInWithoutAClientDoesNothing) {
    GameServices::Install(nullptr);
    LogCapture log;
    GPGSManager::SignIn();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(client.authenticateCalls(), 0);
}

}  // namespace
