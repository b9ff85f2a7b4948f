// Whole rides: the game set up as the executable sets it up, the autopilot riding through the
// input queue, and what the player ends up with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_setup.h"
#include "app/ride_report.h"
#include "common/stored_keys.h"
#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "levelplay/level_fail_ui.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/ui_text.h"
#include "progression/cash_bank.h"
#include "riding/jai_horse.h"
#include "support/game_fixture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {
// The pointer can be null when set-up fails, so each test asserts it before the first dereference.
std::unique_ptr<GameSetup> Game(const fs::path& dataDir, std::optional<fs::path> gameData = std::nullopt) {
    return game_test::MakeGame(dataDir, 1280, 720, gameData);
}

// A ride that cannot be run is recorded as a non-fatal failure with its error text, and the caller
// gets a default result instead of dereferencing an empty optional. ASSERT_TRUE cannot be used
// here, because it returns void from the function.
RideResult RideOrFail(GameSetup& game, int chapter, int level, RideOptions options = {}) {
    std::string error;
    auto r = RideReport::Ride(game, chapter, level, options, error);
    EXPECT_TRUE(r) << error;
    return r.value_or(RideResult{});
}

// GoogleTest builds a new fixture for every test, so each one starts in its own folder with no
// stored progress. The folder is a member and the games are locals of the test body, so a game is
// gone before its folder is.
class Ride : public ::testing::Test {
protected:
    Ride() { Log::SetEchoToStderr(false); }
    ~Ride() override { Log::SetEchoToStderr(true); }
    TempFolder data;
};

enum class Steering { Slider, Buttons, Tilt };
class SteeredRide : public Ride, public ::testing::WithParamInterface<Steering> {};

TEST_P(SteeredRide, AutopilotWinsTheFirstCourseCleanWithEveryPickUp) {
    auto game = Game(data.path());
    ASSERT_TRUE(game);
    // The choice is stored after set-up but before the ride starts. The slider case writes neither
    // key and so rides on the defaults.
    if (GetParam() == Steering::Buttons) Store::SetInt(StoredKeys::kUseButtons, 1);
    if (GetParam() == Steering::Tilt) Store::SetInt(StoredKeys::kUseAccelerometer, 1);
    Store::Save();

    const RideResult r = RideOrFail(*game, 1, 1);
    EXPECT_TRUE(r.ended);
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.penalties, 0);
    EXPECT_EQ(r.hurdlesJudged, r.hurdles);
    EXPECT_EQ(r.pickups, r.hurdles);
    // Each hurdle is worth 100, so a course of four pays 400. The balance below must be the same
    // figure, because a fresh folder starts with an empty account.
    EXPECT_EQ(r.cashEarned, 100 * r.hurdles);
    EXPECT_EQ(CashBank::AccountBalance(), 100 * r.hurdles);
    EXPECT_EQ(Store::GetInt(StoredKeys::kLevelsPlayed, 0), 1);
    EXPECT_LT(r.timeTaken, r.timeAllowed);
    EXPECT_EQ(r.leaderboard, "score " + std::to_string(100 * r.hurdles) + " posted and accepted");
}

INSTANTIATE_TEST_SUITE_P(Methods, SteeredRide, ::testing::Values(Steering::Slider, Steering::Buttons, Steering::Tilt),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Steering::Slider: return "Slider";
                                 case Steering::Buttons: return "Buttons";
                                 default: return "Tilt";
                             }
                         });

class ShippedCourse : public Ride, public ::testing::WithParamInterface<int> {};

// Every course can be won well inside its time, and its waypoint path is laid where a rider rides,
// so that the path runs out and completes the ride too.
TEST_P(ShippedCourse, IsWonInsideItsTimeAndItsPathRunsOut) {
    auto game = Game(data.path());
    ASSERT_TRUE(game);
    // The parameters are fixed when the tests are registered, before any game data is loaded, so
    // the number of courses can only be checked here. With eight courses, 9 and 10 are skipped.
    if (GetParam() > static_cast<int>(game->data().courses.courses.size())) GTEST_SKIP() << "no such course";
    const RideResult r = RideOrFail(*game, 1, GetParam());
    EXPECT_TRUE(r.completed);
    EXPECT_LE(r.penalties, r.allowedPenalties);
    // Multiplied out so that no division can round: with 60 allowed, 39 passes (117 < 120) and 40
    // fails (120 < 120).
    EXPECT_LT(r.timeTaken * 3, r.timeAllowed * 2) << "less than a third of the time to spare";
    GameObject* horse = GameManager::instance ? GameManager::instance->rider.get() : nullptr;
    ASSERT_NE(horse, nullptr);
    // The runner component is expected to be gone once the path has run out. One that is still
    // there means a waypoint was never reached, and the failure names it.
    if (JAIHorse* runner = horse->GetComponent<JAIHorse>())
        ADD_FAILURE() << "the waypoint runner still waits for "
                      << (runner->wayPoint ? runner->wayPoint->gameObject()->name() : std::string("nothing"));
}

// The end of Range is exclusive, so this makes levels 1 to 10.
INSTANTIATE_TEST_SUITE_P(Levels, ShippedCourse, ::testing::Range(1, 11));

TEST_F(Ride, ARiderWhoNeverJumpsFailsOnPenaltiesAndIsPaidNothing) {
    auto game = Game(data.path());
    ASSERT_TRUE(game);
    RideOptions noJumps;
    noJumps.jump = false;
    const RideResult r = RideOrFail(*game, 1, 1, noJumps);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.completed);
    // Strictly more: a ride that only reaches its allowance can still be won, as the shipped
    // courses check with EXPECT_LE.
    EXPECT_GT(r.penalties, r.allowedPenalties);
    // Failed at the first tick after the knock that went over the allowance, long before the time ran out.
    EXPECT_LT(r.timeTaken, r.timeAllowed);
    EXPECT_EQ(r.cashEarned, 0);
    // The count moves only on a win, so a lost ride must leave it at zero.
    EXPECT_EQ(Store::GetInt(StoredKeys::kLevelsPlayed, 0), 0);
    ASSERT_TRUE(GameUI::instance && GameUI::instance->levelFailUI);
    EXPECT_EQ(GameUI::instance->levelFailUI->yourPenaltiesLabel->text, "0 " + std::to_string(r.penalties));
    EXPECT_EQ(r.leaderboard, "nothing posted (only a won ride posts)");
}

TEST_F(Ride, ARideAtAWalkRunsOutOfTimeWithoutAKnock) {
    auto game = Game(data.path());
    ASSERT_TRUE(game);
    RideOptions walk;
    walk.gear = 1;
    const RideResult r = RideOrFail(*game, 1, 1, walk);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.completed);
    // Equal, not merely close: the ride ends when the time taken reaches the allowance. With
    // penalties still within their limit, the clock is the only thing left that can have ended it.
    EXPECT_EQ(r.timeTaken, r.timeAllowed);
    EXPECT_LE(r.penalties, r.allowedPenalties);
    EXPECT_LT(r.hurdlesJudged, r.hurdles);
    EXPECT_EQ(r.cashEarned, 0);
}

TEST_F(Ride, ProgressCashAndScoreSurviveARestart) {
    int balance = 0;
    {
        // The inner scope closes the first game before the second opens the same folder. A folder
        // still held by a running game is refused.
        auto game = Game(data.path());
        ASSERT_TRUE(game);
        const RideResult r = RideOrFail(*game, 1, 1);
        ASSERT_TRUE(r.completed);
        balance = r.balance;
    }
    auto again = Game(data.path());
    ASSERT_TRUE(again);
    EXPECT_EQ(Store::GetInt(StoredKeys::kLevelsPlayed, 0), 1);
    EXPECT_EQ(CashBank::AccountBalance(), balance);
    // The second run goes on from there: its next win adds to the same balance.
    const RideResult r = RideOrFail(*again, 1, 2);
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(r.balance, balance + r.cashEarned);
    EXPECT_EQ(Store::GetInt(StoredKeys::kLevelsPlayed, 0), 2);
}

TEST_F(Ride, AllRidesTheOpenLevelsInOrderFromTheStoredProgress) {
    auto game = Game(data.path());
    ASSERT_TRUE(game);
    const int courses = static_cast<int>(game->data().courses.courses.size());
    ASSERT_GE(courses, 3);
    // With ten courses this stores 7 wins, so level 8 is the next one open and the loop below
    // expects 8, 9 and 10. The check above for at least three courses keeps the stored value from
    // going negative.
    Store::SetInt(StoredKeys::kLevelsPlayed, courses - 3);
    Store::Save();
    std::string error;
    const auto rides = RideReport::RideAll(*game, {}, error);
    EXPECT_EQ(error, "");
    // The last three courses of chapter 1, then chapter 2 from its first level on.
    ASSERT_GE(rides.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rides[i].chapter, 1);
        EXPECT_EQ(rides[i].level, courses - 2 + static_cast<int>(i));
    }
    if (courses == 10) {
        EXPECT_EQ(rides[3].chapter, 2);
        EXPECT_EQ(rides[3].level, 1);
    }
    // The last ride is left out, so a run that stops on a lost ride still passes. Writing i + 1
    // also avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 1 < rides.size(); ++i) EXPECT_TRUE(rides[i].completed) << "ride " << i;
}
// A store that cannot write (here: the data folder lies under a file) keeps the game going in
// memory; the report says so, and riding on would only pile up more that is lost.
TEST_F(Ride, ARideWhoseProgressCannotBeSavedSaysSoAndAllStopsThere) {
    { std::ofstream(data.path() / "not-a-folder") << "x"; }
    // No folder can be made beneath a regular file, so saving is bound to fail, yet set-up must
    // still hand back a game.
    auto game = Game(data.path() / "not-a-folder" / "save");
    ASSERT_TRUE(game);
    std::string error;
    const auto rides = RideReport::RideAll(*game, {}, error);
    // A failed save is not an error of the run: it is carried by the ride's own saved flag and
    // reason.
    EXPECT_EQ(error, "");
    ASSERT_EQ(rides.size(), 1u);
    EXPECT_TRUE(rides[0].completed);
    EXPECT_FALSE(rides[0].saved);
    EXPECT_NE(rides[0].notSavedReason.find("not-a-folder"), std::string::npos) << rides[0].notSavedReason;
    EXPECT_NE(RideReport::Format(rides[0]).find("PROGRESS NOT SAVED"), std::string::npos);
}

TEST_F(Ride, ASavedRideSaysNothingOfSaving) {
    auto game = Game(data.path());
    ASSERT_TRUE(game);
    const RideResult r = RideOrFail(*game, 1, 1);
    EXPECT_TRUE(r.saved);
    // The shorter phrase also catches the longer warning that the test above looks for.
    EXPECT_EQ(RideReport::Format(r).find("NOT SAVED"), std::string::npos);
}

TEST_F(Ride, ASecondGameOnTheSameDataFolderIsRefusedAndTheFirstLosesNothing) {
    auto first = Game(data.path());
    ASSERT_TRUE(first);
    GameSetup::Settings s;
    s.dataDir = data.path().string();
    std::string error;
    GameSetup::Fault fault{};
    {
        // Create is called directly, because this test needs the error text and the fault as well
        // as the null result.
        auto second = GameSetup::Create(s, error, &fault);
        EXPECT_EQ(second, nullptr);
    }
    EXPECT_EQ(fault, GameSetup::Fault::FolderInUse);
    EXPECT_NE(error.find("is in use by another Clear Round"), std::string::npos) << error;
    // The refused set-up touched nothing of the first game's.
    const RideResult r = RideOrFail(*first, 1, 1);
    EXPECT_TRUE(r.saved);
    // The first game has to let go of the folder before another can open it. What the new one
    // reads then comes from what the first one saved.
    first.reset();
    auto again = Game(data.path());
    ASSERT_TRUE(again);
    EXPECT_EQ(Store::GetInt(StoredKeys::kLevelsPlayed, 0), 1);
    EXPECT_EQ(CashBank::AccountBalance(), r.balance);
}
}  // namespace
