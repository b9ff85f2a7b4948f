// The result panels: what they show a second after the ride ends, what the complete panel pays and
// posts, and that a failed ride pays and posts nothing.
#include <gtest/gtest.h>

#include "levelplay/level_complete_ui.h"
#include "levelplay/level_fail_ui.h"
#include "platform/services/scripted_game_services.h"
#include "ride_fixture.h"

namespace {

// The base constructor runs first and clears the stored cash and the installed services, so the
// 500 and the scripted services set here are what a ride starts with.
class ResultTest : public RideFixture {
protected:
    ResultTest() {
        services.SetAuthenticated(true);
        GameServices::Install(&services);
        Store::SetInt(StoredKeys::kCash, 500);
        Store::Save();
    }
    // Scores in the order they were reported. Comparing the whole list with a one-element vector
    // also shows that nothing was posted twice.
    std::vector<int64_t> Posted() const {
        std::vector<int64_t> scores;
        for (const auto& call : services.reportedScores()) scores.push_back(call.score);
        return scores;
    }
    ScriptedGameServices services;
};

// The text gives the time used, not the time left: 120 - 45 = 75 seconds reads "01 : 15". Minutes
// get a 0 in front even when they have two digits, so 700 - 100 = 600 seconds reads "010 : 00".
struct TimeTakenCase {
    int time;
    int remaining;
    const char* text;
};
class TimeTaken : public ResultTest, public ::testing::WithParamInterface<TimeTakenCase> {};

TEST_P(TimeTaken, ReadsMinutesAndSecondsWithSpacedColon) {
    StartRide({.hurdles = 0, .time = GetParam().time});
    game->remainingTime = GetParam().remaining;
    game->SetLevelComplete();
    Run(1.0);
    EXPECT_EQ(TextOf(completeTime), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeTaken,
                         ::testing::Values(TimeTakenCase{120, 45, "01 : 15"}, TimeTakenCase{120, 111, "00 : 09"},
                                           TimeTakenCase{700, 100, "010 : 00"}));

// The cash earned is 100 for each pick-up less 50 for each penalty and may go below zero: one
// pick-up and three knocks give 100 - 150 = -50, taking the balance from 500 to 450. The allowance
// stands last, with a default, so that a case can leave it out.
struct PayoutCase {
    const char* name;
    int pickUps;
    int penalties;
    const char* earned;
    int balance;
    int allowance = 1;
};
class Payout : public ResultTest, public ::testing::WithParamInterface<PayoutCase> {};

TEST_P(Payout, PaysTheCashEarnedAndPostsTheNewBalance) {
    const PayoutCase& c = GetParam();
    StartRide({.hurdles = 0, .allowedPenalties = c.allowance});
    game->collectedCash = 100 * c.pickUps;
    game->penalties = c.penalties;
    game->SetLevelComplete();

    // These 49 frames of 0.02 s must leave the panel hidden and the cash untouched; the 50th shows
    // the one and pays the other. The payment belongs to the panel's appearance, not to
    // SetLevelComplete.
    Run(0.98);
    EXPECT_FALSE(CompleteShown());
    EXPECT_EQ(Balance(), 500);
    Run(0.02);
    EXPECT_TRUE(CompleteShown());
    EXPECT_EQ(TextOf(completeCash), c.earned);
    EXPECT_EQ(TextOf(completePenalties), std::to_string(c.penalties));
    EXPECT_EQ(Balance(), c.balance);
    EXPECT_EQ(Posted(), std::vector<int64_t>{c.balance});
    rt.Frame(kStep);
    services.Poll();  // the answer is ignored; delivering it must do no harm
    EXPECT_EQ(Balance(), c.balance);
}

INSTANTIATE_TEST_SUITE_P(Cases, Payout,
                         ::testing::Values(PayoutCase{"TwoPickUpsClean", 2, 0, "200", 700},
                                           PayoutCase{"TwoPickUpsOneKnock", 2, 1, "150", 650},
                                           PayoutCase{"OneKnockNoPickUp", 0, 1, "-50", 450},
                                           // 50 for each knock, however many the course allows.
                                           PayoutCase{"FourPickUpsTwoKnocks", 4, 2, "300", 800, 2},
                                           PayoutCase{"OnePickUpThreeKnocks", 1, 3, "-50", 450, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// With onTime set the limit is one second, so the clock ends the ride at the first tick; otherwise
// it is 120 seconds and the penalties above the allowance end it.
struct FailCase {
    const char* name;
    int penalties;
    int allowed;
    bool onTime;
    const char* yours;
    const char* allowedText;
};
class FailPanel : public ResultTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailPanel, ShowsPenaltiesAgainstTheAllowanceAndPaysNothing) {
    const FailCase& c = GetParam();
    StartRide({.time = c.onTime ? 1 : 120, .allowedPenalties = c.allowed});
    game->StartTimer();
    // Cash is in hand when the ride fails, so a payout would move the balance off 500.
    game->collectedCash = 300;
    game->penalties = c.penalties;
    Run(1.0);  // the first tick fails the ride
    ASSERT_TRUE(game->isGameOver);
    Run(0.98);
    EXPECT_FALSE(FailShown());
    Run(0.02);
    EXPECT_TRUE(FailShown());
    EXPECT_FALSE(CompleteShown());
    EXPECT_EQ(TextOf(failYours), c.yours);
    EXPECT_EQ(TextOf(failAllowed), c.allowedText);
    EXPECT_EQ(Balance(), 500);
    EXPECT_TRUE(Posted().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FailPanel,
                         ::testing::Values(FailCase{"TooManyKnocks", 3, 2, false, "0 3", "0 2"},
                                           FailCase{"OutOfTime", 0, 1, true, "0 0", "0 1"},
                                           FailCase{"TwoDigits", 12, 10, false, "0 12", "0 10"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The panel that was never shown has to go first: once the shown one has lifted the pause, nothing
// could tell whether the other had left it alone.
TEST_F(ResultTest, AShownPanelLiftsTheSoundPauseWhenItGoes) {
    StartRide({.hurdles = 0});
    game->SetLevelComplete();
    Run(1.0);
    ASSERT_TRUE(CompleteShown());

    AudioEngine::Get().SetPaused(true);
    Object::Destroy(failPanel);  // never shown: leaves the pause alone
    rt.Frame(kStep);
    EXPECT_TRUE(AudioEngine::Get().paused());
    Object::Destroy(completePanel);
    rt.Frame(kStep);
    EXPECT_FALSE(AudioEngine::Get().paused());
}

}  // namespace
