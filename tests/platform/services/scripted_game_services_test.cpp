#include "platform/services/scripted_game_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::Field;
using Op = ScriptedGameServices::Operation;

namespace {

// Issues one operation; `answered` turns true when its completion arrives.
void Call(ScriptedGameServices& s, Op op, bool& answered) {
    // There is no default, so a compiler that checks switches over enums can point out an
    // operation missing here. The arguments are arbitrary, as only the arrival of the answer
    // counts.
    switch (op) {
        case Op::Authenticate: s.Authenticate([&](bool, ResponseStatus) { answered = true; }); break;
        case Op::LoadScores:
            s.LoadScores("board", LeaderboardStart::TopScores, 10, LeaderboardCollection::Public,
                         LeaderboardTimeSpan::AllTime, [&](LeaderboardScoreData) { answered = true; });
            break;
        case Op::LoadUsers: s.LoadUsers({"a"}, [&](std::vector<UserProfile>) { answered = true; }); break;
        case Op::ReportScore: s.ReportScore(1, "board", [&](bool) { answered = true; }); break;
    }
}

// The poll that answers is given apart from the delay because the two differ for delays below 1.
struct DelayCase {
    Op op;
    int delay;
    int pollsUntilAnswer;
};

class ScriptedDelay : public ::testing::TestWithParam<DelayCase> {};

// Polls before the last must stay silent: with a delay of 4, three polls bring nothing and the
// fourth answers. When the first poll is to answer, the loop does not run at all.
TEST_P(ScriptedDelay, AnswersWithTheConfiguredPoll) {
    ScriptedGameServices s;
    s.SetDelay(GetParam().op, GetParam().delay);
    bool answered = false;
    Call(s, GetParam().op, answered);
    EXPECT_FALSE(answered) << "answered inside the call";
    for (int poll = 1; poll < GetParam().pollsUntilAnswer; ++poll) {
        s.Poll();
        EXPECT_FALSE(answered) << "answered early, at poll " << poll;
    }
    s.Poll();
    EXPECT_TRUE(answered);
    EXPECT_EQ(s.pendingCompletions(), 0);
}

// The last two cases fix the lower bound: delays of 0 and -5 both answer at the first poll, never
// inside the call.
INSTANTIATE_TEST_SUITE_P(Delays, ScriptedDelay,
                         ::testing::Values(DelayCase{Op::Authenticate, 1, 1}, DelayCase{Op::LoadScores, 4, 4},
                                           DelayCase{Op::LoadUsers, 2, 2}, DelayCase{Op::ReportScore, 3, 3},
                                           DelayCase{Op::ReportScore, 0, 1}, DelayCase{Op::LoadScores, -5, 1}));

// The scores are asked for first but are due at poll 3, the report at poll 1. The second report is
// issued during poll 1 with a delay of 1, so it is due at poll 2 and must not run within the poll
// that issued it.
TEST(ScriptedGameServices, OperationsWithShorterDelaysOvertakeEarlierCalls) {
    ScriptedGameServices s;
    // Sets the delay for operations in general; the next line then gives ReportScore its own.
    s.SetDelay(3);
    s.SetDelay(Op::ReportScore, 1);
    std::vector<std::string> order;
    s.LoadScores("board", LeaderboardStart::TopScores, 10, LeaderboardCollection::Public,
                 LeaderboardTimeSpan::AllTime, [&](LeaderboardScoreData) { order.push_back("scores"); });
    s.ReportScore(5, "board", [&](bool) {
        order.push_back("report");
        // Asked from inside a completion: counts its polls from the next one.
        s.ReportScore(6, "board", [&](bool) { order.push_back("report again"); });
    });
    s.Poll();
    EXPECT_THAT(order, ElementsAre("report"));
    s.Poll();
    EXPECT_THAT(order, ElementsAre("report", "report again"));
    s.Poll();
    EXPECT_THAT(order, ElementsAre("report", "report again", "scores"));
}

TEST(ScriptedGameServices, AnswersWhatWasScriptedAndRecordsTheCalls) {
    ScriptedGameServices s;
    EXPECT_FALSE(s.IsAuthenticated());
    s.SetAuthenticateResult(false, ResponseStatus::NetworkError);
    std::optional<ResponseStatus> authStatus;
    s.Authenticate([&](bool ok, ResponseStatus status) {
        EXPECT_FALSE(ok);
        authStatus = status;
    });
    // Changed while the first sign-in is still waiting: that one must report NetworkError all the
    // same, so the result is fixed at the call and not at the poll.
    s.SetAuthenticateResult(true, ResponseStatus::Success);
    // A null callback is allowed; the call is still counted and still signs the player in.
    s.Authenticate(nullptr);
    s.Poll();
    EXPECT_EQ(authStatus, ResponseStatus::NetworkError);
    EXPECT_TRUE(s.IsAuthenticated());
    EXPECT_EQ(s.authenticateCalls(), 2);

    const ScoreEntry top{"u1", 1, 900, "900"};
    const ScoreEntry mine{"me", 7, 50, "50"};
    s.SetPage(ResponseStatus::SuccessWithStale, {top}, mine);
    LeaderboardScoreData page;
    s.LoadScores("high", LeaderboardStart::PlayerCentered, 5, LeaderboardCollection::Social,
                 LeaderboardTimeSpan::Weekly, [&](LeaderboardScoreData d) { page = std::move(d); });

    s.SetProfiles({{"u1", "First"}, {"u2", "Second"}, {"u1", "First again"}});
    std::vector<UserProfile> users;
    // u1 has two profiles and both come back in scripted order, u3 has none and is left out
    // without an error, and u2 was not asked for.
    s.LoadUsers({"u1", "u3"}, [&](std::vector<UserProfile> u) { users = std::move(u); });

    s.SetReportResult(false);
    // Starts empty, so that an answer of false can be told from no answer.
    std::optional<bool> reported;
    s.ReportScore(1234, "high", [&](bool ok) { reported = ok; });
    // No delay was set in this test, so one poll answers all three waiting calls.
    s.Poll();

    EXPECT_EQ(page.status, ResponseStatus::SuccessWithStale);
    // The id comes from the request, since SetPage was given none.
    EXPECT_EQ(page.id, "high");
    ASSERT_EQ(page.scores.size(), 1u);
    EXPECT_EQ(page.scores[0].userID, "u1");
    ASSERT_TRUE(page.playerScore);
    EXPECT_EQ(page.playerScore->rank, 7);
    EXPECT_THAT(users, ElementsAre(Field(&UserProfile::userName, "First"), Field(&UserProfile::userName, "First again")));
    EXPECT_EQ(reported, false);

    ASSERT_EQ(s.loadScoresCalls().size(), 1u);
    EXPECT_EQ(s.loadScoresCalls()[0].start, LeaderboardStart::PlayerCentered);
    EXPECT_EQ(s.loadScoresCalls()[0].rowCount, 5);
    EXPECT_EQ(s.loadScoresCalls()[0].collection, LeaderboardCollection::Social);
    EXPECT_EQ(s.loadScoresCalls()[0].timeSpan, LeaderboardTimeSpan::Weekly);
    EXPECT_THAT(s.loadUsersCalls(), ElementsAre(ElementsAre("u1", "u3")));
    ASSERT_EQ(s.reportedScores().size(), 1u);
    EXPECT_EQ(s.reportedScores()[0].score, 1234);
    EXPECT_EQ(s.reportedScores()[0].leaderboardId, "high");
}

}  // namespace
