// Where the ride's controls sit, from a phone held sideways to a desktop window: each one a
// finger's size, none over another, every label legible, and the fence ahead never under one.
#include <gtest/gtest.h>


#include <filesystem>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/game_setup.h"
#include "common/stored_keys.h"
#include "levelplay/approach_line.h"
#include "levelplay/course_plan.h"
#include "levelplay/fence_number.h"
#include "levelplay/game_manager.h"
#include "levelplay/ground_track.h"
#include "levelplay/navigation_guide.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "platform/screen_view.h"
#include "platform/store.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_image.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_sprite_renderer.h"
#include "platform/ui_text.h"
#include "common/stored_keys.h"
#include "shell/scene_loader.h"
#include "support/game_fixture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {
constexpr float kTouchTarget = 48;  // pixels: about 9 mm at 160 dpi
constexpr float kSmallestText = 14;  // pixels of font size

struct ScreenCase {
    int width, height;
};

// Buttons shown together during the ride, and each panel's buttons.
const std::vector<std::vector<const char*>> kControlGroups = {
    {"StartButton", "PauseButton"},
    {"PauseButton", "RidingControls/GearUpButton", "RidingControls/GearDownButton", "RidingControls/JumpButton",
     "SteeringSlider", "LeftButton", "RightButton"},
    {"PausePanel/ResumeButton", "PausePanel/SoundButton", "PausePanel/RestartButton", "PausePanel/HomeButton"},
    {"LevelCompletePanel/HomeButton", "LevelCompletePanel/RestartButton", "LevelCompletePanel/ReplayButton",
     "LevelCompletePanel/NextButton"},
    {"LevelFailPanel/HomeButton", "LevelFailPanel/ReplayButton", "LevelFailPanel/RestartButton"},
    {"ChapterUnlockedPanel/OkButton"},
};

class RideLayout : public game_test::HomeSceneTest<::testing::TestWithParam<ScreenCase>> {
protected:
    RideLayout() : HomeSceneTest("clearround-layout") {}
    void SetUp() override { StartGame(GetParam().width, GetParam().height); }
    void EnterRide(int level) {
        GameManager::ChapterNo = 1;
        GameManager::LevelNo = level;
        SceneLoader::LoadScene("PlayScene");
        for (int i = 0; i < 120 && SceneManager::activeSceneName() != "PlayScene"; ++i) Frames(1);
        ASSERT_EQ(SceneManager::activeSceneName(), "PlayScene");
        Frames(3);
    }
    static GameObject* Find(const std::string& path) { return game_test::FindPath(path); }
    static Rect ScreenRectOf(const std::string& path) { return game_test::ScreenRectOf(path); }
    float width() const { return static_cast<float>(GetParam().width); }
    float height() const { return static_cast<float>(GetParam().height); }
};

TEST_P(RideLayout, EveryControlIsATouchTargetOnScreenAndClearOfTheOthers) {
    EnterRide(1);
    for (const auto& group : kControlGroups) {
        std::vector<Rect> rects;
        for (const char* name : group) {
            SCOPED_TRACE(name);
            const Rect r = ScreenRectOf(name);
            EXPECT_GE(r.width, kTouchTarget);
            EXPECT_GE(r.height, kTouchTarget);
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.xMax(), width());
            EXPECT_LE(r.yMax(), height());
            for (size_t i = 0; i < rects.size(); ++i) EXPECT_FALSE(r.Overlaps(rects[i])) << "over " << group[i];
            rects.push_back(r);
        }
    }
}

TEST_P(RideLayout, EveryLabelOfTheRideIsLegibleAndOnScreen) {
    EnterRide(1);
    GameObject* canvas = SceneManager::activeScene()->Find("RideCanvas");
    ASSERT_NE(canvas, nullptr);
    const float scale = canvas->GetComponent<Canvas>()->scaleFactor();
    std::vector<Text*> labels;
    canvas->GetComponentsInChildren<Text>(labels, true);
    for (const Text* text : labels) {
        SCOPED_TRACE(text->gameObject()->name() + " \"" + text->text + "\"");
        EXPECT_GE(static_cast<float>(text->fontSize) * scale, kSmallestText);
        const Rect r = text->rectTransform()->screenRect();
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.xMax(), width());
        EXPECT_LE(r.yMax(), height());
    }
    EXPECT_GT(labels.size(), 20u);

    // A panel's own labels and buttons keep apart, and clear of the display's row along the top,
    // which still shows dimmed behind it.
    std::vector<Rect> display;
    for (const char* name : {"CashLabel", "PenaltiesLabel", "HurdlesLabel", "TimeLabel", "GearLabel"})
        for (const std::string& part : {std::string(name), std::string(name) + "Caption"}) display.push_back(ScreenRectOf(part));
    for (const char* panel : {"PausePanel", "LevelCompletePanel", "LevelFailPanel", "ChapterUnlockedPanel"}) {
        Transform& root = Find(panel)->transform();
        std::vector<std::pair<std::string, Rect>> parts;
        for (Transform* child : root.children()) {
            GameObject* go = child->gameObject();
            if (!go->GetComponent<Text>() && !go->GetComponent<Button>()) continue;
            const Rect r = go->GetComponent<RectTransform>()->screenRect();
            for (const auto& [other, o] : parts) EXPECT_FALSE(r.Overlaps(o)) << panel << ": " << go->name() << " over " << other;
            for (const Rect& d : display) EXPECT_FALSE(r.Overlaps(d)) << panel << ": " << go->name() << " over the display";
            parts.emplace_back(go->name(), r);
        }
        EXPECT_GE(parts.size(), 2u) << panel;
    }
}

// Before the start the player looks at the horse and the first fence: the Start button covers
// neither the horse, its rider, nor the fence.
TEST_P(RideLayout, TheStartButtonLeavesTheHorseAndTheFirstFenceInSight) {
    EnterRide(1);
    const Rect start = ScreenRectOf("StartButton");
    ASSERT_TRUE(Find("StartButton")->activeInHierarchy());
    GameObject* horse = GameManager::instance->rider.get();
    GameObject* fence = NavigationGuide::Instance ? NavigationGuide::Instance->currentHurdle.get() : nullptr;
    const Camera* camera = Camera::main();
    ASSERT_TRUE(horse && fence && camera);
    int seen = 0;
    auto expectClear = [&](const Transform& t, Vector3 local, const char* what) {
        const Vector3 p = camera->WorldToScreenPoint(t.TransformPoint(local), GetParam().width, GetParam().height);
        if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > width() || p.y > height()) return;
        ++seen;
        EXPECT_FALSE(start.Contains({p.x, p.y})) << what << " under the Start button";
    };
    // Hooves, barrel, head and the rider's cap; the fence's feet and wings.
    for (float x : {-0.3f, 0.3f})
        for (float z : {-0.8f, 0.8f}) expectClear(horse->transform(), {x, 0.05f, z}, "a hoof");
    expectClear(horse->transform(), {0, 1.2f, 0}, "the barrel");
    expectClear(horse->transform(), {0, 1.7f, 1.1f}, "the head");
    expectClear(horse->transform(), {0, 2.6f, -0.2f}, "the rider");
    const float halfWidth = fence->GetComponent<BoxCollider>()->size.z / 2;
    for (float across : {-halfWidth, 0.0f, halfWidth})
        for (float up : {0.1f, 1.2f}) expectClear(fence->transform(), {0, up, across}, "the first fence");
    EXPECT_GE(seen, 8);
}

// From Start the clock runs while the horse still stands: the prompt says so until the horse goes.
TEST_P(RideLayout, AfterStartThePromptSaysTheClockIsRunningUntilTheHorseGoes) {
    EnterRide(1);
    GameObject* prompt = Find("RidePrompt");
    ASSERT_TRUE(prompt);
    EXPECT_FALSE(prompt->activeInHierarchy());
    Find("StartButton")->GetComponent<Button>()->onClick.Invoke();
    Frames(2);
    ASSERT_TRUE(prompt->activeInHierarchy());
    const std::string said = prompt->GetComponent<Text>()->text;
    EXPECT_NE(said.find("clock is running"), std::string::npos) << said;
    EXPECT_NE(said.find("W or Faster"), std::string::npos) << said;
    // Where the player looks: the prompt covers neither the first fence nor the ring.
    const Rect shown = ScreenRectOf("RidePrompt");
    const Camera* camera = Camera::main();
    const Transform& fence = NavigationGuide::Instance->currentHurdle->transform();
    for (float across : {-1.5f, 0.0f, 1.5f})
        for (float up : {0.1f, 1.2f}) {
            const Vector3 p = camera->WorldToScreenPoint(fence.TransformPoint({0, up, across}), GetParam().width, GetParam().height);
            EXPECT_FALSE(shown.Contains({p.x, p.y})) << "the first fence under the prompt";
        }
    const Vector3 ring = camera->WorldToScreenPoint(NavigationGuide::Instance->jumpIndicator->transform().position(),
                                                    GetParam().width, GetParam().height);
    EXPECT_FALSE(shown.Contains({ring.x, ring.y})) << "the ring under the prompt";
    Find("RidingControls/GearUpButton")->GetComponent<Button>()->onClick.Invoke();
    Frames(2);
    EXPECT_FALSE(prompt->activeInHierarchy());
}

// With the first fence ahead no turn cue shows; with the horse turned away from it the arrow on the
// side to turn to does, on screen and clear of every control.
TEST_P(RideLayout, TheTurnCueShowsWhichWayTheNextFenceLies) {
    EnterRide(1);
    GameObject* left = Find("TurnLeftCue");
    GameObject* right = Find("TurnRightCue");
    ASSERT_TRUE(left && right);
    EXPECT_FALSE(left->activeInHierarchy());
    EXPECT_FALSE(right->activeInHierarchy());
    Transform& horse = GameManager::instance->rider->transform();
    const Quaternion facing = horse.rotation();
    for (const float turn : {90.0f, -90.0f}) {
        SCOPED_TRACE(turn);
        horse.SetRotation(Quaternion::Euler(0, turn, 0) * facing);
        Frames(1);
        // Turned right, the fence lies to the left.
        GameObject* shown = turn > 0 ? left : right;
        EXPECT_TRUE(shown->activeInHierarchy());
        EXPECT_FALSE((turn > 0 ? right : left)->activeInHierarchy());
        const Rect r = shown->GetComponent<RectTransform>()->screenRect();
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.xMax(), width());
        EXPECT_LE(r.yMax(), height());
        for (const auto& group : kControlGroups)
            for (const char* name : group)
                if (GameObject* go = Find(name); go && go->activeInHierarchy())
                    EXPECT_FALSE(r.Overlaps(ScreenRectOf(name))) << "over " << name;
    }
    horse.SetRotation(facing);
    Frames(1);
    EXPECT_FALSE(left->activeInHierarchy());
    EXPECT_FALSE(right->activeInHierarchy());
}

// Turned away from the next fence, a track on the ground leads from in front of the horse to the
// start of the fence's line, its dashes evenly along the way; once the fence is back in the
// picture the track fades out.
TEST_P(RideLayout, TheGroundTrackLeadsToTheLineWhileTheFenceIsOutOfThePicture) {
    EnterRide(1);
    GameObject* holder = Find("GroundTrack");
    ASSERT_TRUE(holder);
    auto* track = holder->GetComponent<GroundTrack>();
    auto shownDashes = [&] {
        std::vector<Vector3> at;
        for (const Ref<GameObject>& d : track->dashes)
            if (d->activeInHierarchy()) at.push_back(d->transform().position());
        return at;
    };
    EXPECT_TRUE(shownDashes().empty()) << "the first fence is in the picture";
    Transform& horse = GameManager::instance->rider->transform();
    const Quaternion facing = horse.rotation();
    horse.SetRotation(Quaternion::Euler(0, 180, 0) * facing);
    Frames(40);
    const std::vector<Vector3> dashes = shownDashes();
    ASSERT_GE(dashes.size(), 5u);
    EXPECT_GE(ScreenView::Take(GetParam().width, GetParam().height).FindAll("track").size(), 3u)
        << "the track is seen on the screen";
    EXPECT_NEAR(track->shown(), 1.0f, 1e-4f);
    const Vector3 ahead = horse.position() + horse.forward() * GroundTrack::kLead;
    EXPECT_LT(Vector3::Distance(dashes.front(), ahead), 2.0f) << "the track begins in front of the horse";
    const ApproachLine line = ApproachLine::Of(NavigationGuide::Instance->currentHurdle->transform());
    const Vector3 goal = line.Aim(horse.position());
    EXPECT_LT(Vector3::Distance(dashes.back(), goal), 2.0f) << "and ends where the line is joined";
    for (size_t i = 1; i < dashes.size(); ++i) {
        const float gap = Vector3::Distance(dashes[i - 1], dashes[i]);
        EXPECT_GT(gap, 1.0f);
        EXPECT_LT(gap, 3.0f);
    }
    horse.SetRotation(facing);
    Frames(60);
    EXPECT_TRUE(shownDashes().empty()) << "faded out with the fence in view";
}

// Every fence of the course carries its number on a board beside the wing on the rider's right,
// and only the next fence's board is highlighted, moving on with the course.
TEST_P(RideLayout, EveryFenceCarriesItsNumberAndTheNextOneIsHighlighted) {
    EnterRide(2);
    const Level& course = GameManager::instance->currentLevel();
    ASSERT_GE(course.hurdles.size(), 3u);
    auto boardOf = [](const Ref<GameObject>& fence) {
        Transform* t = fence->transform().Find("NumberBoard");
        return t ? t->gameObject()->GetComponent<FenceNumber>() : nullptr;
    };
    for (size_t i = 0; i < course.hurdles.size(); ++i) {
        SCOPED_TRACE(i);
        const FenceNumber* board = boardOf(course.hurdles[i]);
        ASSERT_TRUE(board);
        EXPECT_EQ(board->number, static_cast<int>(i + 1));
        EXPECT_EQ(board->highlighted(), i == 0);
        const ApproachLine line = ApproachLine::Of(course.hurdles[i]->transform());
        const Vector3 at = board->transform().position();
        EXPECT_GT(line.Across(at), 2.0f) << "beside the lane, on the rider's right";
        EXPECT_GE(line.Along(at), 0.0f) << "on the approach side";
    }
    // Seen from the start: the first fence's board is the next one, with its number on it.
    const ScreenView start = ScreenView::Take(GetParam().width, GetParam().height);
    ASSERT_TRUE(start.Find("next fence board"));
    EXPECT_EQ(start.Find("next fence board")->text, "1");

    NavigationGuide::Instance->currentHurdle = course.hurdles[1];
    Frames(1);
    EXPECT_FALSE(boardOf(course.hurdles[0])->highlighted());
    EXPECT_TRUE(boardOf(course.hurdles[1])->highlighted());
}

// The course plan sits in a corner clear of every control, label and arrow of the ride, shows
// every fence of the course inside it and the horse where it is, heading as it heads.
TEST_P(RideLayout, TheCoursePlanShowsTheCourseClearOfEveryControl) {
    EnterRide(3);
    GameObject* planObject = Find("CoursePlan");
    ASSERT_TRUE(planObject && planObject->activeInHierarchy());
    const Rect r = ScreenRectOf("CoursePlan");
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.xMax(), width());
    EXPECT_LE(r.yMax(), height());
    std::vector<std::string> others = {"TurnLeftCue", "TurnRightCue", "RidePrompt"};
    for (const auto& group : kControlGroups)
        for (const char* name : group) others.emplace_back(name);
    for (const char* name : {"CashLabel", "PenaltiesLabel", "HurdlesLabel", "TimeLabel", "GearLabel"}) {
        others.emplace_back(name);
        others.push_back(std::string(name) + "Caption");
    }
    auto expectClear = [&](const Rect& plan) {
        for (const std::string& name : others) {
            GameObject* go = Find(name);
            // The turn arrows count hidden too: they come and go during the ride.
            if (!go || (!go->activeInHierarchy() && name.find("Turn") == std::string::npos)) continue;
            EXPECT_FALSE(plan.Overlaps(ScreenRectOf(name))) << "over " << name;
        }
    };
    expectClear(r);
    const CoursePlan* plan = planObject->GetComponent<CoursePlan>();
    const Level& course = GameManager::instance->currentLevel();
    ASSERT_EQ(plan->fenceCount(), static_cast<int>(course.hurdles.size()));
    EXPECT_EQ(plan->next(), 0);
    for (int i = 0; i < plan->fenceCount(); ++i) {
        const Vector2 p = plan->ScreenPoint(course.hurdles[static_cast<size_t>(i)]->transform().position());
        EXPECT_TRUE(r.Contains(p)) << "fence " << i + 1;
        EXPECT_EQ(plan->fence(i).number, i + 1);
    }
    // The horse moves and turns on the plan as on the ground: +z up, +x right.
    Transform& horse = GameManager::instance->rider->transform();
    const Vector2 before = plan->horse();
    horse.SetPositionAndRotation(horse.position() + Vector3{6, 0, 10}, Quaternion::Euler(0, 90, 0));
    Frames(1);
    EXPECT_GT(plan->horse().x, before.x);
    EXPECT_GT(plan->horse().y, before.y);
    EXPECT_NEAR(plan->heading().x, 1.0f, 1e-3f);
    EXPECT_TRUE(r.Contains(plan->ScreenPoint(horse.position())));

    // What a player sees of it: the plan, its next fence with its number, the others, the horse.
    const ScreenView view = ScreenView::Take(GetParam().width, GetParam().height);
    EXPECT_TRUE(view.Find("plan"));
    const ScreenItem* next = view.Find("plan next");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text, "1");
    EXPECT_EQ(view.FindAll("plan fence").size(), course.hurdles.size() - 1);
    ASSERT_TRUE(view.Find("plan horse"));
    EXPECT_TRUE(r.Contains(view.Find("plan horse")->rect.center()));

    // With the steering buttons in the same corner, the plan sits above them.
    Store::SetInt(StoredKeys::kUseButtons, 1);
    Store::DeleteKey(StoredKeys::kUseAccelerometer);
    Store::SetInt(StoredKeys::kTutorial, 1);
    Store::Save();
    EnterRide(3);
    ASSERT_TRUE(Find("LeftButton")->activeInHierarchy());
    Frames(1);
    const Rect raised = ScreenRectOf("CoursePlan");
    EXPECT_GT(raised.y, r.y);
    EXPECT_LE(raised.yMax(), height());
    expectClear(raised);
}

// Switched off in the settings screen, the plan is not shown in the next ride.
// The ride's controls and its plan stay on screen, dimmed, beneath a result panel: none of the
// panel's buttons lies over one of them.
TEST_P(RideLayout, TheResultPanelsButtonsKeepClearOfTheRideControlsBeneath) {
    EnterRide(1);
    const char* beneath[] = {"PauseButton",   "RidingControls/GearUpButton", "RidingControls/GearDownButton",
                             "RidingControls/JumpButton", "SteeringSlider", "LeftButton", "RightButton",
                             "CoursePlan"};
    for (const char* panel : {"LevelCompletePanel", "LevelFailPanel"}) {
        SCOPED_TRACE(panel);
        GameObject* root = Find(panel);
        ASSERT_NE(root, nullptr);
        root->SetActive(true);
        Frames(1);
        std::vector<Button*> buttons;
        root->GetComponentsInChildren<Button>(buttons);
        ASSERT_GE(buttons.size(), 3u);
        for (const Button* button : buttons) {
            const Rect r = button->GetComponent<RectTransform>()->screenRect();
            for (const char* name : beneath) {
                GameObject* go = Find(name);
                if (!go || !go->activeInHierarchy()) continue;
                EXPECT_FALSE(r.Overlaps(ScreenRectOf(name))) << button->gameObject()->name() << " over " << name;
            }
        }
        root->SetActive(false);
    }
}

TEST_P(RideLayout, TheCoursePlanCanBeSwitchedOff) {
    Store::SetInt(StoredKeys::kCoursePlan, 0);
    Store::Save();
    EnterRide(1);
    ASSERT_TRUE(Find("CoursePlan"));
    EXPECT_FALSE(Find("CoursePlan")->activeInHierarchy());
}

// The later chapters ride the same courses with less room: the fences closer together, each
// as wide as before, the horse still on the first fence's line.
TEST_P(RideLayout, TheLaterChaptersRideTheCoursesTighter) {
    std::vector<float> gaps;
    for (int chapter = 1; chapter <= 3; ++chapter) {
        EnterRide(2);
        GameManager::ChapterNo = chapter;
        SceneLoader::LoadScene("PlayScene");
        Frames(3);
        const Level& course = GameManager::instance->currentLevel();
        gaps.push_back(Vector3::Distance(course.hurdles[3]->transform().position(), course.hurdles[4]->transform().position()));
        const ApproachLine line = ApproachLine::Of(course.hurdles[0]->transform());
        EXPECT_TRUE(line.Holds(GameManager::instance->rider->transform().position(), GameManager::instance->rider->transform().forward()));
    }
    EXPECT_NEAR(gaps[1] / gaps[0], 0.9f, 1e-3f);
    EXPECT_NEAR(gaps[2] / gaps[0], 0.8f, 1e-3f);
}

// The autopilot rides every course; whenever the fence it rides at is still some way ahead, no
// point of it (the feet and the tops of its wings) lies under a control of the ride or the plan.
TEST_P(RideLayout, TheFenceAheadIsNeverUnderAControl) {
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        EnterRide(level);
        GameObject::Create("Autopilot")->AddComponent<Autopilot>();
        int seen = 0, hidden = 0;
        std::string firstHidden;
        for (int frame = 0; frame < 60 * 150 && !GameManager::instance->isGameOver; ++frame) {
            Frames(1);
            NavigationGuide* guide = NavigationGuide::Instance;
            GameObject* hurdle = guide ? guide->currentHurdle.get() : nullptr;
            GameObject* horse = GameManager::instance->rider.get();
            const Camera* camera = Camera::main();
            if (!hurdle || !horse || !camera) continue;
            const Transform& h = hurdle->transform();
            if (Vector3::Distance(horse->transform().position(), h.position()) < 10) continue;
            std::vector<std::pair<const char*, Rect>> controls;
            std::vector<const char*> covering(kControlGroups[1].begin(), kControlGroups[1].end());
            covering.push_back("CoursePlan");
            for (const char* name : covering)
                if (GameObject* go = Find(name); go && go->GetComponent<Image>()->isActiveAndEnabled())
                    controls.emplace_back(name, go->GetComponent<RectTransform>()->screenRect());
            const float halfWidth = hurdle->GetComponent<BoxCollider>()->size.z / 2;
            for (float across : {-halfWidth, 0.0f, halfWidth})
                for (float up : {0.1f, 1.2f}) {
                    const Vector3 p = camera->WorldToScreenPoint(h.TransformPoint({0, up, across}), GetParam().width,
                                                                 GetParam().height);
                    if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > width() || p.y > height()) continue;
                    ++seen;
                    for (const auto& [name, r] : controls)
                        if (r.Contains({p.x, p.y})) {
                            if (hidden++ == 0)
                                firstHidden = hurdle->name() + " under " + name + " at frame " + std::to_string(frame);
                        }
                }
        }
        EXPECT_TRUE(GameManager::instance->isGameOver) << "the ride did not end";
        EXPECT_GT(seen, 1000);
        EXPECT_EQ(hidden, 0) << firstHidden;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, RideLayout,
                         ::testing::Values(ScreenCase{844, 390}, ScreenCase{1280, 720}, ScreenCase{2532, 1170},
                                           ScreenCase{1024, 768}, ScreenCase{800, 600}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
