// The level controller: the course set-up, the countdown, and ending the ride once, with the stored
// progress a first win raises.
#include "levelplay/game_manager.h"

#include <gtest/gtest.h>

#include "ride_fixture.h"

namespace {

using GameManagerTest = RideFixture;

TEST_F(GameManagerTest, SetUpBuildsTheSelectedCourseOnTheFirstFrame) {
    HomeCamera::horseIndex = 1;
    RiderSelection::riderIndex = 1;
    AudioEngine::Get().SetPaused(true);
    LoadRide();
    audio->bgmSource->Play();
    ASSERT_TRUE(audio->bgmSource->isPlaying());
    rt.Frame(kStep);

    EXPECT_FALSE(AudioEngine::Get().paused());
    EXPECT_FALSE(audio->bgmSource->isPlaying());
    EXPECT_EQ(Screen::sleepTimeout(), Screen::NeverSleep);
    EXPECT_EQ(GameManager::instance, game);

    for (size_t i = 0; i < hurdles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(hurdleObjects[i]->activeSelf());
        EXPECT_EQ(hurdles[i]->isFinal, i + 1 == hurdles.size());
        if (i + 1 < hurdles.size()) {
            EXPECT_EQ(hurdles[i]->nextHurdle, hurdles[i + 1]);
        }
    }
    EXPECT_FALSE(hurdles.back()->nextHurdle);
    EXPECT_FALSE(decoyHurdle->activeSelf());

    EXPECT_EQ(waypoints[0]->next.get(), waypoints[1]->gameObject());
    EXPECT_FALSE(waypoints[1]->next);

    EXPECT_FALSE(horses[0]->activeSelf());
    EXPECT_TRUE(horses[1]->activeSelf());
    EXPECT_FALSE(riders[0]->activeSelf());
    EXPECT_TRUE(riders[1]->activeSelf());
    EXPECT_EQ(RiderOf(riders[1])->mount.get(), horses[1]->GetComponentInChildren<Mount>());
    EXPECT_TRUE(RiderOf(riders[1])->isMounted()) << "the mount was known when the rider became active";
    EXPECT_EQ(game->rider.get(), horses[1]);

    EXPECT_EQ(game->remainingTime, 120);
    EXPECT_EQ(TextOf(cashLabel), "0");
    EXPECT_EQ(TextOf(penaltiesLabel), "0/1");
    EXPECT_EQ(TextOf(hurdlesLabel), "0/3");
    EXPECT_EQ(TextOf(timeLabel), "02:00");
}

struct ChapterCase {
    int chapter;
    int hidden;
};
class ChapterScenery : public RideFixture, public ::testing::WithParamInterface<ChapterCase> {};

TEST_P(ChapterScenery, HidesTheEnvironmentTheChapterDoesNotUse) {
    GameManager::ChapterNo = GetParam().chapter;
    StartRide();
    const int hidden = GetParam().hidden;
    EXPECT_FALSE(environments[static_cast<size_t>(hidden)]->activeSelf());
    EXPECT_TRUE(environments[static_cast<size_t>(1 - hidden)]->activeSelf());
}

// Chapters 1 and 3 share the first environment.
INSTANTIATE_TEST_SUITE_P(Chapters, ChapterScenery,
                         ::testing::Values(ChapterCase{1, 1}, ChapterCase{2, 0}, ChapterCase{3, 1}));

TEST_F(GameManagerTest, CountdownTicksEverySecondAndFailsWhenTimeRunsOut) {
    StartRide();
    game->StartTimer();

    Run(0.98);
    EXPECT_EQ(TextOf(timeLabel), "02:00");
    Run(0.02);
    EXPECT_EQ(TextOf(timeLabel), "01:59");
    Run(118.0);
    EXPECT_EQ(TextOf(timeLabel), "00:01");
    EXPECT_FALSE(game->isGameOver);
    EXPECT_TRUE(waypointPath);

    Run(1.0);
    EXPECT_EQ(TextOf(timeLabel), "00:00");
    EXPECT_EQ(game->remainingTime, 0);
    EXPECT_TRUE(game->isGameOver);
    EXPECT_FALSE(waypointPath) << "the failing tick removes the waypoint path";
    EXPECT_FALSE(FailShown()) << "the panel comes a second later";

    Run(1.0);
    EXPECT_TRUE(FailShown());
    EXPECT_FALSE(CompleteShown());
    Run(5.0);
    EXPECT_EQ(game->remainingTime, 0) << "no tick after the end";
}

TEST_F(GameManagerTest, ARideNeverStartedNeverFailsOnTime) {
    StartRide();
    Run(200.0);
    EXPECT_FALSE(game->isGameOver);
    EXPECT_EQ(TextOf(timeLabel), "02:00");
    EXPECT_FALSE(FailShown());
}

struct AllowanceCase {
    const char* name;
    int penalties;
    bool reportCompletion;  // otherwise the next tick judges
    bool won;
};
class Allowance : public RideFixture, public ::testing::WithParamInterface<AllowanceCase> {};

TEST_P(Allowance, PenaltiesOverTheAllowanceFail) {
    const AllowanceCase& c = GetParam();
    StartRide({.allowedPenalties = 2});
    game->StartTimer();
    game->penalties = c.penalties;
    if (c.reportCompletion) {
        game->SetLevelComplete();
    } else {
        Run(1.0);
    }
    EXPECT_TRUE(game->isGameOver);
    Run(1.0);
    EXPECT_EQ(CompleteShown(), c.won);
    EXPECT_EQ(FailShown(), !c.won);
    EXPECT_EQ(TextOf(penaltiesLabel), std::to_string(c.penalties) + "/2");
}

INSTANTIATE_TEST_SUITE_P(Cases, Allowance,
                         ::testing::Values(AllowanceCase{"EqualWinsOnCompletion", 2, true, true},
                                           AllowanceCase{"OneMoreFailsOnCompletion", 3, true, false},
                                           AllowanceCase{"OneMoreFailsAtTheNextTick", 3, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, TheRideEndsOnceWhateverReportsCome) {
    StartRide();
    game->StartTimer();
    game->collectedCash = 100;
    game->SetLevelComplete();  // the final hurdle's judgement
    game->SetLevelComplete();  // the waypoint runner at the end of the path
    game->SetLevelFalied();
    Run(3.0);
    EXPECT_TRUE(CompleteShown());
    EXPECT_FALSE(FailShown());
    EXPECT_EQ(Balance(), 100) << "paid once";
    EXPECT_EQ(game->remainingTime, 120) << "the countdown stopped";
}

TEST_F(GameManagerTest, TimeRunningOutBeforeTheFinalHurdleIsJudgedFailsTheRide) {
    StartRide({.hurdles = 1, .time = 1});
    game->StartTimer();  // the one tick comes at 1.02 s
    Run(0.8);
    Enter(0);  // judged at 1.32 s
    Run(0.2);
    EXPECT_TRUE(game->isGameOver);
    Run(0.3);
    EXPECT_EQ(game->hurdlesCrossed, 1) << "the judgement still ran";
    Run(2.0);
    EXPECT_TRUE(FailShown());
    EXPECT_FALSE(CompleteShown());
    EXPECT_EQ(StoredProgress(), -1);
}

TEST_F(GameManagerTest, ACourseWithoutHurdlesEndsOnlyAtTheEndOfThePath) {
    StartRide({.hurdles = 0});
    game->StartTimer();
    EXPECT_EQ(TextOf(hurdlesLabel), "0/0");
    Run(10.0);
    EXPECT_FALSE(game->isGameOver);
    game->SetLevelComplete();
    Run(1.0);
    EXPECT_TRUE(CompleteShown());
}

struct ProgressCase {
    const char* name;
    int chapter;
    int level;
    int storedBefore;  // -1: nothing stored yet
    int storedAfter;
    bool chapterPanel;
};
class Progress : public RideFixture, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(Progress, AFirstWinRaisesTheStoredProgress) {
    const ProgressCase& c = GetParam();
    GameManager::ChapterNo = c.chapter;
    GameManager::LevelNo = c.level;
    if (c.storedBefore >= 0) {
        Store::SetInt(StoredKeys::kLevelsPlayed, c.storedBefore);
        Store::Save();
    }
    StartRide();
    game->SetLevelComplete();
    EXPECT_EQ(StoredProgress(), c.storedAfter);
    EXPECT_EQ(chapterUnlocked->activeSelf(), c.chapterPanel);
    Run(1.0);
    EXPECT_TRUE(CompleteShown());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Progress,
    ::testing::Values(ProgressCase{"Chapter2Level10OpensChapter3", 2, 10, -1, 20, true},
                      ProgressCase{"Chapter2Level10AgainChangesNothing", 2, 10, 20, 20, false},
                      ProgressCase{"Chapter3Level10IsTheLast", 3, 10, 0, 30, false},
                      ProgressCase{"Chapter1Level10OpensChapter2", 1, 10, 9, 10, true},
                      ProgressCase{"LowerProgressStoresNothing", 1, 3, 25, 25, false},
                      ProgressCase{"NextLevelOfAChapter", 2, 4, 13, 14, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
