// The ride display: its labels, pausing and resuming, and the buttons that leave the ride.
#include "levelplay/game_ui.h"

#include <gtest/gtest.h>

#include "ride_fixture.h"

namespace {

// Checks how the ride display writes its numbers, how pausing and resuming act on sound, time and
// panels, and what a scene change leaves behind. Pausing has two stages, sound and panel at once
// and the time scale half a second later; resuming undoes both and calls off a stop that is still
// to come. Sound and time scale are shared by all scenes, so the buttons that leave must set both
// running again.
struct TimeCase {
    int seconds;
    const char* text;
};
class TimeText : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeText, MinutesAlwaysGetALeadingZero) { EXPECT_EQ(GameUI::TimeText(GetParam().seconds), GetParam().text); }

// The zero is put in front of the minutes whatever their length, not used to pad them to two
// digits, so 600 seconds read 010:00.
INSTANTIATE_TEST_SUITE_P(Cases, TimeText,
                         ::testing::Values(TimeCase{120, "02:00"}, TimeCase{75, "01:15"}, TimeCase{59, "00:59"},
                                           TimeCase{60, "01:00"}, TimeCase{10, "00:10"}, TimeCase{9, "00:09"},
                                           TimeCase{5, "00:05"}, TimeCase{0, "00:00"}, TimeCase{600, "010:00"}));

using GameUITest = RideFixture;

TEST_F(GameUITest, UpdateInfoWritesPlainNumbersAgainstTheCourse) {
    StartRide({.hurdles = 5, .allowedPenalties = 1});
    ui->UpdateInfo(0, 0, 0, 120);
    EXPECT_EQ(TextOf(cashLabel), "0");
    EXPECT_EQ(TextOf(penaltiesLabel), "0/1");
    EXPECT_EQ(TextOf(hurdlesLabel), "0/5");
    EXPECT_EQ(TextOf(timeLabel), "02:00");

    // Penalties above the allowance are shown as they stand, 2/1, and only the time is converted:
    // 75 seconds become 01:15.
    ui->UpdateInfo(1500, 2, 3, 75);
    EXPECT_EQ(TextOf(cashLabel), "1500");
    EXPECT_EQ(TextOf(penaltiesLabel), "2/1");
    EXPECT_EQ(TextOf(hurdlesLabel), "3/5");
    EXPECT_EQ(TextOf(timeLabel), "01:15");
}

class PauseTest : public RideFixture {
protected:
    void SetUp() override {
        StartRide();
        game->StartTimer();  // ticks at 1.02 s, 2.02 s, ...
        // Leaves the first tick about 0.3 s away, inside the half second between a pause and the
        // stop of time, so a test can see that tick still arrive.
        Run(0.7);
    }
};

TEST_F(PauseTest, SoundStopsAtOnceAndTimeHalfASecondLater) {
    ui->PauseGame();
    EXPECT_TRUE(AudioEngine::Get().paused());
    EXPECT_TRUE(pausePanel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1.0f);

    Run(0.48);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(game->remainingTime, 119) << "the countdown still runs while pausing";
    Run(0.02);
    EXPECT_EQ(Time::timeScale(), 0.0f);

    Run(5.0);
    EXPECT_EQ(game->remainingTime, 119);

    ui->ResumeGame();
    EXPECT_FALSE(AudioEngine::Get().paused());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(pausePanel->activeSelf());
    // About 1.2 s of ride time had passed when time stopped, so one more second reaches only the
    // second tick: 119 becomes 118.
    Run(1.0);
    EXPECT_EQ(game->remainingTime, 118);
}

TEST_F(PauseTest, AQuickResumeIsNotFollowedByAFreeze) {
    ui->PauseGame();
    Run(0.2);
    ui->ResumeGame();
    // The stop was due 0.5 s after the pause and the resume came at 0.2 s. Running past that
    // moment would reveal a stop left pending as a time scale of 0.
    Run(1.0);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(pausePanel->activeSelf());
}

TEST_F(PauseTest, AnEndedRideIsNotPaused) {
    game->SetLevelFalied();
    Run(1.0);
    ASSERT_TRUE(FailShown());
    ui->PauseGame();  // Escape, or the window losing focus, over the result panel
    Run(1.0);
    EXPECT_FALSE(pausePanel->activeSelf());
    EXPECT_FALSE(AudioEngine::Get().paused());
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(GameUITest, TheStartButtonHidesWhileThePausePanelIsUp) {
    StartRide();
    GameObject* start = GameObject::Create("StartButton");
    ui->startButton = start;
    ui->PauseGame();
    EXPECT_TRUE(pausePanel->activeSelf());
    EXPECT_FALSE(start->activeSelf());
    ui->ResumeGame();
    EXPECT_TRUE(start->activeSelf()) << "the ride has not been started yet";

    // Resuming brings the button back only if it was showing at the pause; one already hidden
    // stays hidden.
    start->SetActive(false);  // pressed: the ride runs
    ui->PauseGame();
    ui->ResumeGame();
    EXPECT_FALSE(start->activeSelf());
}

enum class LeaveBy { Home, Next, Restart };
struct LeaveCase {
    const char* name;
    LeaveBy button;
    const char* scene;
    // Home and Next both lead to the Home scene, and this flag is what tells them apart there.
    bool selectLevel;
};
class LeaveWhilePaused : public RideFixture, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveWhilePaused, TheNextSceneStartsWithSoundAndTimeRunning) {
    const LeaveCase& c = GetParam();
    StartRide();
    // Marks the old ride: after Restart the count must be 0 again, which shows that the state was
    // rebuilt and not carried over.
    game->penalties = 1;
    ui->PauseGame();
    // Waits for the second stage of the pause, so that leaving starts from stopped time as well as
    // stopped sound.
    Run(0.5);
    ASSERT_EQ(Time::timeScale(), 0.0f);

    switch (c.button) {
        case LeaveBy::Home: ui->Home(); break;
        case LeaveBy::Next: ui->Next(); break;
        case LeaveBy::Restart: ui->Restart(); break;
    }
    Run(0.1);
    EXPECT_EQ(SceneManager::activeSceneName(), c.scene);
    EXPECT_FALSE(AudioEngine::Get().paused());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(HomeCamera::selectLevel, c.selectLevel);
    if (std::string(c.scene) == "PlayScene") {
        EXPECT_EQ(GameManager::instance, game) << "the rebuilt ride's controller";
        EXPECT_EQ(game->penalties, 0);
        EXPECT_FALSE(pausePanel->activeSelf());
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, LeaveWhilePaused,
                         ::testing::Values(LeaveCase{"Home", LeaveBy::Home, "Home", false},
                                           LeaveCase{"Next", LeaveBy::Next, "Home", true},
                                           LeaveCase{"Restart", LeaveBy::Restart, "PlayScene", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
