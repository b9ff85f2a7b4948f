// Steering in the ride: the help brings a horse that rides beside the line onto it with the keys
// at rest, leaves it where it is when switched off, and lets go while the player steers away.
#include <gtest/gtest.h>

#include <cmath>

#include "common/stored_keys.h"
#include "levelplay/approach_line.h"
#include "levelplay/game_manager.h"
#include "levelplay/navigation_guide.h"
#include "platform/horse.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "platform/ui_button.h"
#include "common/stored_keys.h"
#include "riding/steering_help.h"
#include "shell/scene_loader.h"
#include "support/game_fixture.h"
#include "support/temp_folder.h"

namespace {

// Each case plays the real scene through RideBesideTheLine, which loads the level, presses start,
// places the horse and keeps the fence's line in line_. Across measures the horse against that
// line, so it has no meaning before the call. The cases that change a setting do so before the
// ride begins, then let frames pass and check where the horse has got to.
class Steering : public game_test::HomeSceneTest<::testing::Test> {
protected:
    Steering() : HomeSceneTest("clearround-steering") {}
    void TearDown() override {
        // Statics outlive a test, so the forThisRun override set by one case would otherwise carry
        // over into the next.
        SteeringHelp::ResetStatics();
        HomeSceneTest::TearDown();
    }
    // Level 1, started, the horse at a trot 2 m to the right of the first fence's line, 24 m out,
    // riding parallel to it.
    void RideBesideTheLine() {
        GameManager::ChapterNo = 1;
        GameManager::LevelNo = 1;
        SceneLoader::LoadScene("PlayScene");
        // The scene changes some frames after the request; the limit of 120 turns a load that
        // never ends into a failed assertion.
        for (int i = 0; i < 120 && SceneManager::activeSceneName() != "PlayScene"; ++i) Frames(1);
        ASSERT_EQ(SceneManager::activeSceneName(), "PlayScene");
        Frames(3);
        game_test::FindPath("StartButton")->GetComponent<Button>()->onClick.Invoke();
        Frames(1);
        line_ = ApproachLine::Of(NavigationGuide::Instance->currentHurdle->transform());
        Transform& horse = GameManager::instance->rider->transform();
        const Vector3 ride = line_.RideDirection();
        // A quarter turn to the right on the ground: riding along (0, 0, 1) gives (1, 0, 0).
        const Vector3 right{ride.z, 0, -ride.x};
        horse.SetPosition(line_.PointAt(24) + right * 2.0f);
        horse.SetRotation(Quaternion::LookRotation(ride));
        GameManager::instance->rider->GetComponent<Locomotion>()->SetGear(2, true);
    }
    float Across() const { return line_.Across(GameManager::instance->rider->transform().position()); }

    ApproachLine line_;
};

TEST_F(Steering, TheHelpBringsTheHorseOntoTheLineWithTheKeysAtRest) {
    RideBesideTheLine();
    Frames(150);
    EXPECT_LT(std::fabs(Across()), 0.4f);
    // Position alone would also pass for a horse cutting across the line at a slant.
    EXPECT_LT(line_.HeadingOff(GameManager::instance->rider->transform().forward()), 5.0f);
}

TEST_F(Steering, SwitchedOffInTheSettingsTheHorseRidesOnBesideTheLine) {
    Store::SetInt(StoredKeys::kSteeringHelp, 0);
    Store::Save();
    RideBesideTheLine();
    Frames(150);
    EXPECT_NEAR(Across(), 2.0f, 0.05f);
}

TEST_F(Steering, ForOneRunTheCommandLineOverridesTheStoredSetting) {
    Store::SetInt(StoredKeys::kSteeringHelp, 1);
    Store::Save();
    // The stored value says on and this one says off, so the result shows which of them wins.
    SteeringHelp::forThisRun = false;
    RideBesideTheLine();
    Frames(150);
    EXPECT_NEAR(Across(), 2.0f, 0.05f);
}

TEST_F(Steering, SteeringAwayFromTheLineTheHelpLetsGo) {
    RideBesideTheLine();
    InputSystem::current()->QueueKeyDown(KeyCode::D);
    Locomotion* legs = GameManager::instance->rider->GetComponent<Locomotion>();
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        // Checked in each frame, since a brief pull to the left could go unseen in the final
        // position.
        EXPECT_GE(legs->assist, 0.0f) << "frame " << i << ": the help never steers left against the right key";
    }
    InputSystem::current()->QueueKeyUp(KeyCode::D);
    Frames(1);
    EXPECT_GT(Across(), 2.0f) << "the horse went the player's way";
}
}  // namespace
