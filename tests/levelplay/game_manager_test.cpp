// The level controller: the course set-up, the countdown, and ending the ride once, with the stored
// progress a first win raises.
#include "levelplay/game_manager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "ride_fixture.h"
#include "support/temp_folder.h"

namespace {

using GameManagerTest = RideFixture;

// Drives the level controller through whole rides, frame by frame, and reads the outcome from
// labels, panels, cash and stored progress. LoadRide or StartRide builds the course, StartTimer
// starts the countdown, and the ride then ends through a tick, a hurdle's judgement or a report
// from the end of the path. The first ending fixes the result, and its panel follows a second
// later. Chapter, level, horse and rider are static choices, so a test sets them before the ride
// is built.
TEST_F(GameManagerTest, SetUpBuildsTheSelectedCourseOnTheFirstFrame) {
    HomeCamera::horseIndex = 1;
    RiderSelection::riderIndex = 1;
    // Paused sound here and playing music below are the opposite of what is expected after the
    // frame, so those checks pass only if the first frame changes both.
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
        // The hurdles form a chain: with three of them, 0 leads to 1 and 1 to 2, and the last is
        // final with nothing after it.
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
    // The field named rider holds the chosen horse's object, not the figure sitting on it.
    EXPECT_EQ(game->rider.get(), horses[1]);

    EXPECT_EQ(game->remainingTime, 120);
    EXPECT_EQ(TextOf(cashLabel), "0");
    EXPECT_EQ(TextOf(penaltiesLabel), "0/1");
    EXPECT_EQ(TextOf(hurdlesLabel), "0/3");
    EXPECT_EQ(TextOf(timeLabel), "02:00");
}

struct ChapterCase {
    int chapter;
    // Index of the environment that must be off. There are two, so the one left on is 1 - hidden:
    // chapter 2 hides 0 and keeps 1.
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
    // One tick has already brought 120 down to 119. Another 118 seconds bring 118 ticks and leave
    // 1, the last value at which the ride still goes on.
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

// Without StartTimer no tick runs, so 200 seconds, well past the 120 of the course, change neither
// the clock nor the outcome.
TEST_F(GameManagerTest, ARideNeverStartedNeverFailsOnTime) {
    StartRide();
    Run(200.0);
    EXPECT_FALSE(game->isGameOver);
    EXPECT_EQ(TextOf(timeLabel), "02:00");
    EXPECT_FALSE(FailShown());
}

struct AllowanceCase {
    const char* name;
    // Written straight into the controller and compared with an allowance of 2: 2 still wins, 3
    // fails.
    int penalties;
    bool reportCompletion;  // otherwise the next tick judges
    bool won;
};
class Allowance : public RideFixture, public ::testing::WithParamInterface<AllowanceCase> {};

TEST_P(Allowance, PenaltiesOverTheAllowanceFail) {
    const AllowanceCase& c = GetParam();
    // With no hurdles, no judgement can add a penalty or end the ride, so the result comes from
    // the report or the tick alone.
    StartRide({.hurdles = 0, .allowedPenalties = 2});
    game->StartTimer();
    game->penalties = c.penalties;
    if (c.reportCompletion) {
        game->SetLevelComplete();
    } else {
        // One second is enough for the first tick, which finds 3 penalties against 2 and ends the
        // ride without waiting for the time to run out.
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
    JumpAllClean();  // the final hurdle's judgement completes the ride
    ASSERT_TRUE(game->isGameOver);
    // Kept to compare after three more seconds; a countdown still running would have lowered it by
    // then.
    const int left = game->remainingTime;
    game->SetLevelComplete();  // the waypoint runner at the end of the path
    game->SetLevelFalied();
    Run(3.0);
    EXPECT_TRUE(CompleteShown());
    EXPECT_FALSE(FailShown());
    // A second accepted completion would pay another 100 and make this 200.
    EXPECT_EQ(Balance(), 100) << "paid once";
    EXPECT_EQ(game->remainingTime, left) << "the countdown stopped";
}

struct PathEndCase {
    const char* name;
    int jumped;        // hurdles entered, in order, before the path ends
    int knockedAhead;  // bars touched on a hurdle that was never the target
    // Each fence left out adds one, so this is 3 - jumped. A bar knocked ahead on a fence that is
    // then left out adds nothing more: 2 jumped and 1 knocked still gives 1.
    int penalties;
    bool won;
};
class PathEnd : public RideFixture, public ::testing::WithParamInterface<PathEndCase> {};

// The path can run out with fences left out: each one not jumped costs a penalty, with one
// dismay, and the allowance (1 here) decides.
TEST_P(PathEnd, FencesNotJumpedCountAsKnocked) {
    const PathEndCase& c = GetParam();
    StartRide({.hurdles = 3, .allowedPenalties = 1});
    game->StartTimer();
    if (c.knockedAhead) TouchBar(2);
    for (int i = 0; i < c.jumped; ++i) {
        Enter(i);
        // Lets each judgement, due half a second after the entry, finish before the next entry and
        // before the path ends. With one still under way, the report below would not end the ride
        // at once.
        Run(0.5);
    }
    AudioEngine::Get().ClearEvents();
    game->SetLevelComplete();  // the waypoint runner at the end of the path
    EXPECT_TRUE(game->isGameOver);
    EXPECT_EQ(game->penalties, c.penalties);
    const std::vector<std::string> clips = PlayedClips();
    // The list was emptied just before the report, so this counts only what the end of the path
    // plays: one dismay whether 1, 2 or 3 fences were left out, none if all were jumped.
    EXPECT_EQ(std::count(clips.begin(), clips.end(), audio->oh_no->name()), c.jumped < 3 ? 1 : 0);
    Run(1.0);
    EXPECT_EQ(CompleteShown(), c.won);
    EXPECT_EQ(FailShown(), !c.won);
    EXPECT_EQ(TextOf(penaltiesLabel), std::to_string(c.penalties) + "/1");
    // A fence left out is judged as knocked: it judges nothing more, its object and bars stay.
    if (c.jumped < 3) EXPECT_FALSE(hurdles[2]);
    EXPECT_TRUE(hurdleObjects[2]->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Cases, PathEnd,
                         ::testing::Values(PathEndCase{"AllJumped", 3, 0, 0, true},
                                           PathEndCase{"OneLeftOutIsTheAllowance", 2, 0, 1, true},
                                           PathEndCase{"TwoLeftOutFail", 1, 0, 2, false},
                                           PathEndCase{"KnockedWhileNotTheTargetAndLeftOut", 2, 1, 1, true},
                                           PathEndCase{"NoneJumped", 0, 0, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, TheEndOfThePathWaitsForAJudgementUnderWay) {
    // With an allowance of 0 the single knock on the last fence decides the ride, so a completion
    // accepted too early would show up as a win.
    StartRide({.hurdles = 2, .allowedPenalties = 0});
    game->StartTimer();
    Enter(0);
    Run(0.5);
    Enter(1);
    TouchBar(1);
    Run(0.1);
    game->SetLevelComplete();  // the path ends 0.1 s after the last fence was entered
    EXPECT_FALSE(game->isGameOver) << "the last fence is still being judged";
    // The last fence was entered 0.1 s ago and is judged 0.4 s from now, so 0.6 s covers it. That
    // judgement then ends the ride without another report from the path.
    Run(0.6);
    EXPECT_TRUE(game->isGameOver);
    EXPECT_EQ(game->penalties, 1) << "judged once, as knocked";
    Run(1.0);
    EXPECT_TRUE(FailShown());
    EXPECT_FALSE(CompleteShown());
}

TEST_F(GameManagerTest, TheHorseHaltsWhenTheRideEnds) {
    StartRide({.hurdles = 0});
    game->StartTimer();
    auto* legs = horse->GetComponent<Locomotion>();
    legs->steering.SetValue({1, 1});
    SetGear(4);
    Run(3.0);
    game->SetLevelFalied();
    Run(4.0);
    // Compared exactly, because the horse must come to a full stop and not merely slow down.
    EXPECT_EQ(legs->speed(), 0.0f);
    const Vector3 at = horse->transform().position();
    const Quaternion facing = horse->transform().rotation();
    // Requests made after the end must have no effect. The test never releases the steering it set
    // to {1, 1}, so an unchanged rotation shows that turning has ended too.
    legs->GearUp();
    EXPECT_FALSE(legs->Jump());
    Run(1.0);
    EXPECT_EQ(legs->currentSpeedIndex(), 0);
    EXPECT_EQ(horse->transform().position(), at);
    EXPECT_EQ(horse->transform().rotation(), facing) << "no turning on the spot either";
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
    // -1 stands for nothing stored. The late judgement still counts its hurdle, but it cannot turn
    // the failed ride into a win or raise the progress.
    EXPECT_EQ(StoredProgress(), -1);
}

// The final hurdle's judgement and the countdown's last tick fall due at the same moment: the tick
// was scheduled first and runs first, so the time is up before the judgement and the ride fails,
// at every frame rate and for every course time.
class SameMomentEnd : public RideFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SameMomentEnd, TheLastTickBeforeTheFinalJudgementFailsTheRide) {
    const int fps = GetParam();
    for (int seconds = 1; seconds <= 3; ++seconds) {
        StartRide({.hurdles = 1, .time = seconds});
        game->StartTimer();
        // Places the entry half a second before the last tick: a 2 s course at 144 frames a second
        // gives 1.5 * 144 = 216 frames. The listed rates are even, so half a second is a whole
        // number of frames at each of them.
        const int frames = static_cast<int>(std::lround((seconds - 0.5) * fps));
        for (int i = 0; i < frames; ++i) rt.Frame(1.0 / fps);
        Enter(0);  // judged half a second later, when the last tick comes
        // Three seconds cover the half second to the judgement and the further second until the
        // panel shows.
        for (int i = 0; i < 3 * fps; ++i) rt.Frame(1.0 / fps);
        EXPECT_TRUE(FailShown()) << seconds << " s course at " << fps << " frames a second";
        EXPECT_FALSE(CompleteShown()) << seconds << " s course at " << fps << " frames a second";
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, SameMomentEnd, ::testing::Values(30, 50, 60, 100, 120, 144, 240));

TEST_F(GameManagerTest, ACourseWithoutHurdlesEndsOnlyAtTheEndOfThePath) {
    StartRide({.hurdles = 0});
    game->StartTimer();
    EXPECT_EQ(TextOf(hurdlesLabel), "0/0");
    // Ten seconds of ticks show that 0 of 0 hurdles crossed is not taken for a finished course.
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
    // A win stores the level's running number when that is higher than the stored one. Chapter 2
    // level 4 is 10 + 4 = 14 and replaces 13; chapter 1 level 3 is 3 and leaves 25 alone. The
    // number is stored as it is, not counted up, so chapter 3 level 10 turns 0 into 30.
    int storedAfter;
    // True only when the win raises the progress at a chapter's tenth level and another chapter
    // follows. Winning 2-10 again, or winning 3-10, shows no panel.
    bool chapterPanel;
};
class Progress : public RideFixture, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(Progress, AFirstWinRaisesTheStoredProgress) {
    const ProgressCase& c = GetParam();
    GameManager::ChapterNo = c.chapter;
    GameManager::LevelNo = c.level;
    // For -1 the key is left absent, which is a different start from a stored 0.
    if (c.storedBefore >= 0) {
        Store::SetInt(StoredKeys::kLevelsPlayed, c.storedBefore);
        Store::Save();
    }
    StartRide({.hurdles = 0});
    game->SetLevelComplete();
    // Read with no frame in between: the progress and the chapter panel change inside the call,
    // while the complete panel needs the second that follows.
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

// The win's own save: the progress is on disk at once, not only when the complete panel saves the
// cash a second later (a crash in between must not lose the level).
TEST_F(GameManagerTest, AFirstWinsProgressIsOnDiskBeforeThePanelSavesTheCash) {
    // Declared outside the inner block, so the folder outlives the store that works in it.
    const TempFolder temp("cr-progress");
    const std::filesystem::path& folder = temp.path();
    {
        auto store = SettingsStore::Open(folder);
        // Installed before the ride is built, so that the win is written to this folder.
        Store::Install(store.get());
        GameManager::ChapterNo = 1;
        GameManager::LevelNo = 4;
        StartRide({.hurdles = 0});
        game->SetLevelComplete();
        // A second store opened on the same folder reads what was saved there, not what the first
        // one holds in memory. Chapter 1 level 4 has the running number 4.
        EXPECT_EQ(SettingsStore::Open(folder)->GetInt(StoredKeys::kLevelsPlayed, 0), 4);
        // Uninstalled while the object still exists, since the end of the block destroys it.
        Store::Install(nullptr);
    }
}
}  // namespace
