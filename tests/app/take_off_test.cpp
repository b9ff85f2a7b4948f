// The take-off cue in the ride: a jump as the horse reaches the bar on the ground clears the fence
// at every gear, one well before it knocks, and the ring round the guide says "now" for the whole
// window in which a jump clears and not before.
#include <gtest/gtest.h>

#include "levelplay/approach_line.h"
#include "levelplay/game_manager.h"
#include "levelplay/navigation_guide.h"
#include "levelplay/take_off_cue.h"
#include "platform/horse.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/ui_button.h"
#include "shell/scene_loader.h"
#include "support/game_fixture.h"
#include "support/temp_folder.h"

namespace {
constexpr double kFrame = 1.0 / 60.0;

struct JumpCase {
    int gear;
    float early;  // how far before the bar the player jumps, in seconds of the gear's speed
    int penalties;
};

class TakeOff : public game_test::HomeSceneTest<::testing::TestWithParam<JumpCase>> {
protected:
    TakeOff() : HomeSceneTest("clearround-take-off") {}
};

TEST_P(TakeOff, JumpingAtTheBarClearsAndTheRingSaysNowForTheWholeWindow) {
    const JumpCase c = GetParam();
    GameManager::ChapterNo = 1;
    GameManager::LevelNo = 1;
    SceneLoader::LoadScene("PlayScene");
    for (int i = 0; i < 120 && SceneManager::activeSceneName() != "PlayScene"; ++i) Frames(1);
    ASSERT_EQ(SceneManager::activeSceneName(), "PlayScene");
    Frames(3);
    game_test::FindPath("StartButton")->GetComponent<Button>()->onClick.Invoke();
    Frames(1);
    GameObject* horse = GameManager::instance->rider.get();
    Locomotion* legs = horse->GetComponent<Locomotion>();
    const ApproachLine line = ApproachLine::Of(NavigationGuide::Instance->currentHurdle->transform());
    horse->transform().SetPosition(line.PointAt(20));
    horse->transform().SetRotation(Quaternion::LookRotation(line.RideDirection()));
    legs->SetGear(c.gear, true);
    auto* cue = game_test::FindPath("TakeOffCue")->GetComponent<TakeOffCue>();
    const float speed = legs->gearSpeeds[c.gear];
    const TakeOffCue::Window w = TakeOffCue::WindowFor(c.gear, speed);
    const float margin = 2.5f * speed * static_cast<float>(kFrame);

    bool jumped = false;
    for (int frame = 0; frame < 600 && !jumped; ++frame) {
        Frames(1);
        const float bar = line.Along(game_test::FindPath("TakeOffLine")->transform().position());
        const float along = line.Along(horse->transform().position());
        ASSERT_NEAR(bar, w.middle(), 0.01f) << "the bar lies at the middle of the gear's window";
        if (along > w.from + margin) {
            EXPECT_FALSE(cue->nowShown()) << "at " << along << ", before the window";
        }
        if (along < w.from - margin && along > w.to + margin) {
            EXPECT_TRUE(cue->nowShown()) << "at " << along;
        }
        if (along <= bar + c.early * speed) jumped = legs->Jump();
    }
    ASSERT_TRUE(jumped);
    // Until the fence has been judged, and no further: the next fence is not part of the case.
    for (int frame = 0; frame < 300 && GameManager::instance->hurdlesCrossed == 0; ++frame) Frames(1);
    Frames(40);
    EXPECT_EQ(GameManager::instance->hurdlesCrossed, 1);
    EXPECT_EQ(GameManager::instance->penalties, c.penalties);
}

INSTANTIATE_TEST_SUITE_P(Gears, TakeOff,
                         ::testing::Values(JumpCase{1, 0, 0}, JumpCase{2, 0, 0}, JumpCase{3, 0, 0}, JumpCase{4, 0, 0},
                                           // Inside either edge of the window, which is 0.43 s long.
                                           JumpCase{1, 0.19f, 0}, JumpCase{1, -0.19f, 0}, JumpCase{4, 0.19f, 0},
                                           JumpCase{4, -0.19f, 0},
                                           JumpCase{2, 0.7f, 1}, JumpCase{4, 0.7f, 1}),
                         [](const auto& info) {
                             const float e = info.param.early;
                             return "gear" + std::to_string(info.param.gear) +
                                    (e > 0.5f ? "_early" : e > 0 ? "_farEdge" : e < 0 ? "_nearEdge" : "_atTheBar");
                         });
}  // namespace
