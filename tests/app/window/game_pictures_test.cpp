// Pictures of the game as a player sees it: the game set up as the windowed executable sets it up,
// dressed by the scene art and drawn by the GL renderer into a real context. Each check reads
// pixels where the scene or the layout puts something.
#include <gtest/gtest.h>


#include <filesystem>
#include <functional>
#include <string>

#include "app/autopilot.h"
#include "app/game_setup.h"
#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "levelplay/level_complete_ui.h"
#include "levelplay/level_fail_ui.h"
#include "levelplay/navigation_guide.h"
#include "levelplay/round_sheet_table.h"
#include "levelplay/round_sheet_text.h"
#include "platform/gl/gl_fixture.h"
#include "platform/horse.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "platform/ui_button.h"
#include "platform/ui_image.h"
#include "platform/ui_input.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_sprite_renderer.h"
#include "platform/ui_text.h"
#include "scenes/horse_animator.h"
#include "scenes/scene_art.h"
#include "shell/scene_loader.h"
#include "support/game_fixture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using gl_test::Distance;

namespace {
constexpr double kFrame = 1.0 / 60.0;

class GamePictures : public ::testing::Test {
protected:
    void SetUp() override {
        renderer_ = gl_test::Renderer(why_);
        if (!renderer_) GTEST_SKIP() << "no OpenGL to be had: " << why_;
        Log::SetEchoToStderr(false);
        game_ = game_test::MakeGame(data_.path());
        ASSERT_TRUE(game_);
        SceneArt::Install(game_->runtime, &game_->data().stable);
        renderer().SetDrawableSize(1280, 720);
        renderer().ApplyQuality(1);
        game_->runtime.AddService(&renderer());
        ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));
        Frames(3);
    }
    void TearDown() override {
        if (game_) game_->runtime.RemoveService(&renderer());
        game_.reset();
        Log::SetEchoToStderr(true);
    }
    GlRenderer& renderer() { return *renderer_; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) game_->Frame(kFrame);
    }
    bool RunUntil(int maxFrames, const std::function<bool()>& done) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            game_->Frame(kFrame);
        }
        return done();
    }
    // A long stretch of play runs undrawn: the picture is taken once it has got where it should,
    // and a software rasteriser would otherwise draw thousands of frames nobody looks at.
    bool PlayUndrawnUntil(int maxFrames, const std::function<bool()>& done) {
        game_->runtime.RemoveService(&renderer());
        const bool reached = RunUntil(maxFrames, done);
        game_->runtime.AddService(&renderer());
        return reached;
    }
    void EnterRide() {
        GameManager::ChapterNo = 1;
        GameManager::LevelNo = 1;
        SceneLoader::LoadScene("PlayScene");
        ASSERT_TRUE(RunUntil(120, [] { return SceneManager::activeSceneName() == "PlayScene"; }));
        Frames(5);
    }
    Autopilot* Pilot() { return GameObject::Create("Autopilot")->AddComponent<Autopilot>(); }
    static GameObject* Find(const std::string& path) { return game_test::FindPath(path); }
    static Rect RectOf(const std::string& name) { return game_test::ScreenRectOf(name); }
    static Color CoatOf(GameObject* horse) {
        return horse->transform().Find("Model")->Find("Barrel")->gameObject()->GetComponent<MeshRenderer>()->color;
    }
    static Vector2 OnScreen(Vector3 world) {
        const Vector3 p = Camera::main()->WorldToScreenPoint(world, 1280, 720);
        return {p.x, p.y};
    }
    // A button draws its own colour across its face, the scene (or panel) just outside it.
    static void ExpectButtonDrawn(const gl_test::Picture& pic, const std::string& name) {
        SCOPED_TRACE(name);
        GameObject* go = Find(name);
        ASSERT_NE(go, nullptr);
        const Rect r = go->GetComponent<RectTransform>()->screenRect();
        const Color face = go->GetComponent<Image>()->drawColor();
        // Sample a quarter in from the edges, clear of the label in the middle.
        const Color seen = pic.MeanAround({r.x + r.width * 0.12f, r.y + r.height * 0.25f}, 1);
        EXPECT_LT(Distance(seen, face), 0.2f) << "face";
        const Color outside = pic.MeanAround({r.x - 12, r.center().y}, 1);
        EXPECT_GT(Distance(outside, face), 0.08f) << "the face spills past the button";
    }

    std::string why_;
    GlRenderer* renderer_ = nullptr;
    TempFolder data_{"clearround-pictures"};
    std::unique_ptr<GameSetup> game_;
};

TEST_F(GamePictures, HomeMenu) {
    for (int i = 0; i < 14; ++i) game_->Frame(0.25);  // past the start-up overlay and the fading title
    Find("TutorialPanel")->SetActive(false);  // as its close control does
    Frames(1);
    const auto pic = gl_test::Capture(renderer());
    gl_test::Keep(renderer(), "home");
    EXPECT_GT(pic.Variety(), 0.2) << "the home menu is nearly blank";
    // The title's white glyphs across the top.
    const Rect title = RectOf("MainMenu/Title");
    float brightest = 0;
    for (float x = title.x; x < title.xMax(); x += 2) brightest = std::max(brightest, pic.At(x, title.center().y).b);
    EXPECT_GT(brightest, 0.9f);
}

TEST_F(GamePictures, LoadingScreenShowsTheHorseAndTheBarAsTheTemplateFillsIt) {
    GameManager::LevelNo = 1;
    SceneLoader::LoadScene("PlayScene");
    // The loading screen exists from the call on; the frame that follows draws it (the new scene
    // may already have taken over when that frame ends, the picture is of the frame).
    GameObject* bar = Find("SceneLoader/Bar");
    ASSERT_NE(bar, nullptr);
    const Color barColour = bar->GetComponent<Image>()->drawColor();
    const Rect filled = bar->GetComponent<Image>()->FilledRect(bar->GetComponent<RectTransform>()->screenRect());
    const Rect icon = RectOf("SceneLoader/HorseIcon");
    Frames(1);
    const auto pic = gl_test::Capture(renderer());
    gl_test::Keep(renderer(), "loading");
    EXPECT_LT(Distance(pic.At(filled.x + 4, filled.center().y), barColour), 0.12f);
    EXPECT_LT(Distance(pic.At(filled.xMax() - 4, filled.center().y), barColour), 0.12f);
    // The horse icon: its white shape stands out of the dark background.
    int light = 0;
    for (float x = icon.x; x < icon.xMax(); x += 2)
        for (float y = icon.y; y < icon.yMax(); y += 2) light += pic.At(x, y).g > 0.85f;
    EXPECT_GT(light, 150) << "no horse icon";
}

TEST_F(GamePictures, RideBeforeTheStart) {
    EnterRide();
    const auto pic = gl_test::Capture(renderer());
    gl_test::Keep(renderer(), "ride_start");
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_GT(pic.Variety(), 0.3);
    ExpectButtonDrawn(pic, "StartButton");

    // The horse stands in the middle of the view, partly behind the start button: its coat shows
    // on its hind legs below the button.
    GameObject* horse = GameManager::instance->rider.get();
    ASSERT_NE(horse, nullptr);
    const Color coat = CoatOf(horse);
    const Rect start = RectOf("StartButton");
    const Vector2 quarters = OnScreen(horse->transform().TransformPoint({0.17f, 0.7f, -0.55f}));
    ASSERT_FALSE(start.Contains(quarters));
    EXPECT_LT(Distance(pic.MeanAround(quarters, 1), coat), 0.3f) << "no horse where the camera looks";
}

TEST_F(GamePictures, JumpIndicatorShowsItsColourOnTheGround) {
    EnterRide();
    UiInput::TapOn(game_->input, *Find("StartButton")->GetComponent<Button>());
    Frames(45);
    const auto pic = gl_test::Capture(renderer());
    gl_test::Keep(renderer(), "ride_started");
    const SpriteRenderer* indicator = NavigationGuide::Instance->jumpIndicator.get();
    ASSERT_NE(indicator, nullptr);
    const Vector2 at = OnScreen(indicator->transform().position());
    const Color seen = pic.MeanAround(at, 1);
    // The horse stands between it and the camera; the guide shows through, a little fainter.
    EXPECT_LT(Distance(seen, indicator->color), 0.35f)
        << "indicator " << indicator->color.r << "," << indicator->color.g << "," << indicator->color.b << " seen "
        << seen.r << "," << seen.g << "," << seen.b;
    // Beside it lies the ground, in a colour of its own.
    const float radius = indicator->transform().lossyScale().x * 2.5f * 0.5f;
    const Vector2 beside = OnScreen(indicator->transform().position() + indicator->transform().right() * (radius + 1.0f));
    EXPECT_GT(Distance(pic.MeanAround(beside, 1), indicator->color), 0.3f);
}

// A phone held sideways: the canvas scales the layout down, and the widgets stay whole and legible.
TEST_F(GamePictures, RideOnAPhoneSizedScreen) {
    EnterRide();
    game_->input.SetScreenSize(844, 390);
    renderer().SetDrawableSize(844, 390);
    UiInput::TapOn(game_->input, *Find("StartButton")->GetComponent<Button>());
    Frames(10);
    const auto pic = gl_test::Capture(renderer());
    gl_test::Keep(renderer(), "ride_phone");
    ASSERT_EQ(pic.width, 844);
    for (const char* name : {"PauseButton", "RidingControls/JumpButton", "RidingControls/GearUpButton"}) {
        const Rect r = RectOf(name);
        EXPECT_GE(r.x, 0) << name;
        EXPECT_LE(r.xMax(), 844) << name;
        EXPECT_GE(r.y, 0) << name;
        EXPECT_LE(r.yMax(), 390) << name;
        ExpectButtonDrawn(pic, name);
    }
    renderer().SetDrawableSize(1280, 720);
    game_->input.SetScreenSize(1280, 720);
}

TEST_F(GamePictures, HorseInMidJump) {
    EnterRide();
    Pilot();
    Locomotion* legs = GameManager::instance->rider->GetComponent<Locomotion>();
    ASSERT_TRUE(PlayUndrawnUntil(60 * 40, [&] { return legs->isAirborne() && legs->jumpProgress() > 0.4f; }))
        << "the autopilot never jumped";
    Frames(1);
    const auto pic = gl_test::Capture(renderer());
    gl_test::Keep(renderer(), "mid_jump");

    GameObject* horse = GameManager::instance->rider.get();
    EXPECT_GT(horse->transform().position().y, 0.5f);
    // Forelegs folded: the fore knees bent well past any stride.
    const auto* anim = horse->GetComponent<HorseAnimator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_GT(anim->knees[0]->transform().localEulerAngles().x, 60.0f);
    const Color coat = CoatOf(horse);
    EXPECT_LT(Distance(pic.MeanAround(OnScreen(horse->transform().TransformPoint({0, 1.2f, -0.4f})), 1), coat), 0.35f);
    // Its shadow stays on the ground, below the horse on screen.
    const Vector3 root = horse->transform().position();
    const Vector2 shadow = OnScreen({root.x, 0.03f, root.z});
    const Vector2 belly = OnScreen(root + Vector3{0, 0.9f, 0});
    EXPECT_LT(shadow.y, belly.y);
}

TEST_F(GamePictures, PausePanel) {
    EnterRide();
    GameUI::instance->PauseGame();
    Frames(40);
    const auto pic = gl_test::Capture(renderer());
    gl_test::Keep(renderer(), "paused");
    ASSERT_TRUE(GameUI::instance->pauseUI->activeSelf());
    ExpectButtonDrawn(pic, "PausePanel/ResumeButton");
    ExpectButtonDrawn(pic, "PausePanel/HomeButton");
    // The dimmed scene behind the panel is darker than the open sky is.
    const Color corner = pic.At(20, 700);
    EXPECT_LT(corner.b, 0.6f);
}

TEST_F(GamePictures, CompletePanel) {
    EnterRide();
    Pilot();
    GameUI* ui = GameUI::instance;
    ASSERT_TRUE(PlayUndrawnUntil(60 * 150, [&] {
        return (ui->levelCompleteUI && ui->levelCompleteUI->gameObject()->activeSelf()) ||
               (ui->levelFailUI && ui->levelFailUI->gameObject()->activeSelf());
    }));
    Frames(10);
    const auto pic = gl_test::Capture(renderer());
    gl_test::Keep(renderer(), "complete");
    ASSERT_TRUE(ui->levelCompleteUI->gameObject()->activeSelf()) << "the autopilot's ride of level 1 failed";
    ExpectButtonDrawn(pic, "LevelCompletePanel/NextButton");
    ExpectButtonDrawn(pic, "LevelCompletePanel/RestartButton");
    // The numbers under the captions are drawn: light glyphs over the dimmed scene.
    GameObject* time = Find("LevelCompletePanel/TimeTaken");
    ASSERT_NE(time, nullptr);
    const Rect r = time->GetComponent<RectTransform>()->screenRect();
    float brightest = 0;
    for (float x = r.x; x < r.xMax(); x += 1) brightest = std::max(brightest, pic.At(x, r.center().y).g);
    EXPECT_GT(brightest, 0.85f);
}

}  // namespace

namespace {
// The result sheet drawn on both result panels at the desktop's and a phone's size: every fence's
// result cell shows letters of its result's colour.
struct SheetPicture {
    const char* name;
    int width, height;
    bool jump;  // false: a rider who never jumps, and loses
};
class SheetPictures : public GamePictures, public ::testing::WithParamInterface<SheetPicture> {};

TEST_P(SheetPictures, EveryFencesResultIsDrawnInItsColour) {
    const SheetPicture& c = GetParam();
    game_->input.SetScreenSize(c.width, c.height);
    renderer().SetDrawableSize(c.width, c.height);
    // The pilot wins the first course; the longest one shows the table at its fullest.
    GameManager::ChapterNo = 1;
    GameManager::LevelNo = c.jump ? 1 : static_cast<int>(game_->data().courses.courses.size());
    SceneLoader::LoadScene("PlayScene");
    ASSERT_TRUE(RunUntil(120, [] { return SceneManager::activeSceneName() == "PlayScene"; }));
    Frames(5);
    Pilot()->jump = c.jump;
    const char* panel = c.jump ? "LevelCompletePanel" : "LevelFailPanel";
    ASSERT_TRUE(PlayUndrawnUntil(60 * 200, [&] { return Find(panel)->activeSelf(); }));
    Frames(2);
    const auto pic = gl_test::Capture(renderer());
    gl_test::Keep(renderer(), std::string("result_sheet_") + c.name);
    auto* table = Find(std::string(panel) + "/RoundSheet")->GetComponent<RoundSheetTable>();
    const RoundSheet& sheet = GameManager::instance->sheet;
    ASSERT_FALSE(sheet.fences.empty());
    int drawn = 0;
    for (const FenceResult& f : sheet.fences) {
        SCOPED_TRACE("fence " + std::to_string(f.number));
        const Text* cell = table->Cell(f.number, RoundSheetText::Outcome);
        if (!cell) continue;  // on the next page
        ++drawn;
        const Rect r = cell->rectTransform()->screenRect();
        int inked = 0;
        for (float y = r.y; y < r.yMax(); y += 1)
            for (float x = r.x; x < r.xMax(); x += 1) inked += Distance(pic.At(x, y), cell->color) < 0.25f;
        EXPECT_GE(inked, 4) << "\"" << cell->text << "\" not drawn in its colour";
    }
    EXPECT_EQ(drawn, std::min<int>(static_cast<int>(sheet.fences.size()), 10));
    renderer().SetDrawableSize(1280, 720);
    game_->input.SetScreenSize(1280, 720);
}

INSTANTIATE_TEST_SUITE_P(Panels, SheetPictures,
                         ::testing::Values(SheetPicture{"complete_1280x720", 1280, 720, true},
                                           SheetPicture{"complete_844x390", 844, 390, true},
                                           SheetPicture{"failed_1280x720", 1280, 720, false},
                                           SheetPicture{"failed_844x390", 844, 390, false}),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
