// Pictures of every panel of the home scene at the desktop's 1280x720 and a phone's 844x390: each
// panel opened the way a player opens it, one of its widgets checked against its rectangle, and
// the stable's horse drawn where the camera frames it.
#include <gtest/gtest.h>


#include <filesystem>
#include <string>

#include "app/game_setup.h"
#include "common/stored_keys.h"
#include "platform/device.h"
#include "platform/gl/gl_fixture.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "platform/ui_image.h"
#include "platform/ui_input.h"
#include "platform/ui_input_field.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_selectable.h"
#include "platform/ui_text.h"
#include "progression/home_camera.h"
#include "progression/plain_dialog.h"
#include "progression/plain_loading.h"
#include "scenes/scene_art.h"
#include "support/game_fixture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using gl_test::Distance;

namespace {
constexpr double kFrame = 1.0 / 60.0;

struct Size {
    int width, height;
};

GameObject* FindIn(const Transform& t, const std::string& name) {
    for (Transform* c : t.children()) {
        if (c->gameObject()->name() == name) return c->gameObject();
        if (GameObject* g = FindIn(*c, name)) return g;
    }
    return nullptr;
}

class HomePictures : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        renderer_ = gl_test::Renderer(why_);
        if (!renderer_) GTEST_SKIP() << "no OpenGL to be had: " << why_;
        Log::SetEchoToStderr(false);
        game_ = game_test::MakeGame(data_.path(), GetParam().width, GetParam().height);
        ASSERT_TRUE(game_);
        SceneArt::Install(game_->runtime, &game_->data().stable);
        renderer().SetDrawableSize(GetParam().width, GetParam().height);
        renderer().ApplyQuality(1);
        game_->runtime.AddService(&renderer());
        ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));
        Wait(3.5f);  // past the overlay and the fading title
    }
    void TearDown() override {
        if (game_) game_->runtime.RemoveService(&renderer());
        game_.reset();
        Screen::SetSize(1280, 720);
        Log::SetEchoToStderr(true);
    }
    GlRenderer& renderer() { return *renderer_; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) game_->Frame(kFrame);
    }
    // Game time passing in long frames: each drawn frame costs far more than the game's own work.
    void Wait(float seconds) {
        for (float t = 0; t < seconds; t += 0.25f) game_->Frame(0.25);
        Frames(2);
    }
    static GameObject* In(const std::string& panel, const std::string& name) {
        GameObject* p = SceneManager::activeScene()->Find(panel);
        return p ? FindIn(p->transform(), name) : nullptr;
    }
    void Press(const std::string& panel, const std::string& button) {
        GameObject* b = In(panel, button);
        ASSERT_NE(b, nullptr) << panel << "/" << button;
        ASSERT_TRUE(b->activeInHierarchy()) << panel << "/" << button;
        UiInput::TapOn(game_->input, *b->GetComponent<RectTransform>());
        Frames(3);
    }
    std::string Tag(const char* what) const {
        return std::string(what) + "-" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
    }
    // The button's face colour across it, something else just outside, and all of it on screen.
    void ExpectDrawn(const gl_test::Picture& pic, const std::string& panel, const std::string& name) {
        SCOPED_TRACE(panel + "/" + name);
        GameObject* go = In(panel, name);
        ASSERT_NE(go, nullptr);
        const Rect r = go->GetComponent<RectTransform>()->screenRect();
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.xMax(), static_cast<float>(GetParam().width));
        EXPECT_LE(r.yMax(), static_cast<float>(GetParam().height));
        const Color face = go->GetComponent<Image>()->drawColor();
        const Color seen = pic.MeanAround({r.x + r.width * 0.12f, r.y + r.height * 0.25f}, 1);
        EXPECT_LT(Distance(seen, face), 0.2f) << "face";
        const Color outside = pic.MeanAround({r.x - 10, r.center().y}, 1);
        EXPECT_GT(Distance(outside, face), 0.08f) << "the face spills past the button";
    }

    // What a player sees of the objects named: every button and label lies on the screen, no two
    // buttons overlap, and a label that is not a button's own caption lies clear of every button.
    void ExpectTidy(std::initializer_list<const char*> shown) {
        std::vector<Selectable*> buttons;
        std::vector<Text*> labels;
        for (const char* name : shown) {
            GameObject* go = SceneManager::activeScene()->Find(name);
            ASSERT_TRUE(go && go->activeInHierarchy()) << name;
            go->GetComponentsInChildren(buttons);
            go->GetComponentsInChildren(labels);
        }
        auto rectOf = [](const Component* c) { return c->GetComponent<RectTransform>()->screenRect(); };
        auto clash = [](const Rect& a, const Rect& b) {  // more than touching
            return std::min(a.xMax(), b.xMax()) - std::max(a.x, b.x) > 0.5f &&
                   std::min(a.yMax(), b.yMax()) - std::max(a.y, b.y) > 0.5f;
        };
        const Rect screen{0, 0, static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};
        auto onScreen = [&](const Component* c) {
            const Rect r = rectOf(c);
            EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.xMax() <= screen.xMax() + 0.5f && r.yMax() <= screen.yMax() + 0.5f)
                << c->gameObject()->name() << " leaves the screen";
        };
        for (size_t i = 0; i < buttons.size(); ++i) {
            onScreen(buttons[i]);
            for (size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(clash(rectOf(buttons[i]), rectOf(buttons[j])))
                    << buttons[i]->gameObject()->name() << " overlaps " << buttons[j]->gameObject()->name();
        }
        for (Text* label : labels) {
            if (label->text.empty()) continue;
            onScreen(label);
            for (Selectable* b : buttons) {
                if (label->GetComponentInParent<Selectable>() == b) continue;  // its own caption
                EXPECT_FALSE(clash(rectOf(label), rectOf(b)))
                    << "\"" << label->text << "\" lies under " << b->gameObject()->name();
            }
        }
    }

    // The parts of a model in the stable (their centres as the camera sees them) all lie outside
    // the card's rectangle.
    void ExpectClearOf(const std::string& model, const std::string& card) {
        GameObject* m = SceneManager::activeScene()->Find(model);
        GameObject* c = SceneManager::activeScene()->Find(card);
        ASSERT_TRUE(m && c);
        const Rect r = c->GetComponent<RectTransform>()->screenRect();
        std::vector<MeshRenderer*> parts;
        m->GetComponentsInChildren(parts);
        ASSERT_FALSE(parts.empty());
        for (MeshRenderer* part : parts) {
            const Vector3 p = Camera::main()->WorldToScreenPoint(part->transform().position(), GetParam().width,
                                                                 GetParam().height);
            EXPECT_FALSE(r.Contains({p.x, p.y})) << card << " covers the " << part->gameObject()->name() << " of " << model;
        }
    }

    // The selected horse's card stays up behind every panel; one that takes the screen hides it whole.
    void ExpectCardHidden(const gl_test::Picture& pic, const std::string& panel) {
        GameObject* cover = SceneManager::activeScene()->Find(panel);
        GameObject* card = SceneManager::activeScene()->Find("HorseInfo 0");
        ASSERT_TRUE(cover && card);
        ASSERT_TRUE(card->activeSelf());
        const Rect r = card->GetComponent<RectTransform>()->screenRect();
        const Color seen = pic.MeanAround({r.xMax() - 8, r.center().y}, 1);
        EXPECT_LT(Distance(seen, cover->GetComponent<Image>()->drawColor()), 0.02f) << "the card shows through " << panel;
    }

    std::string why_;
    GlRenderer* renderer_ = nullptr;
    TempFolder data_{"clearround-home-pictures"};
    std::unique_ptr<GameSetup> game_;
};

TEST_P(HomePictures, EveryPanelDrawsItsControlsInsideTheScreen) {
    auto shot = [&](const char* what) {
        const auto pic = gl_test::Capture(renderer());
        gl_test::Keep(renderer(), Tag(what));
        return pic;
    };
    {
        const auto pic = shot("home-tutorial");
        ExpectDrawn(pic, "TutorialPanel", "CloseButton");
        ExpectTidy({"TutorialPanel"});
    }
    Press("TutorialPanel", "CloseButton");
    {
        const auto pic = shot("home-menu");
        for (const char* b : {"PlayButton", "SettingsButton", "MoreGamesButton", "PrivacyButton", "ShareButton", "QuitButton"})
            ExpectDrawn(pic, "MainMenu", b);
        ExpectTidy({"MainMenu", "HorseInfo 0"});
        // The selected horse stands in the middle of the picture, its coat where the camera puts it.
        GameObject* horse = SceneManager::activeScene()->Find("Horse 0 Bramble");
        ASSERT_NE(horse, nullptr);
        const Color coat = horse->transform().Find("Model")->Find("Barrel")->gameObject()->GetComponent<MeshRenderer>()->color;
        const Vector3 p = Camera::main()->WorldToScreenPoint(horse->transform().position() + Vector3{0, 1.2f, 0},
                                                             GetParam().width, GetParam().height);
        EXPECT_LT(Distance(pic.MeanAround({p.x, p.y}, 2), coat), 0.35f) << "the horse's barrel";
    }
    for (const char* b : {"LeaderboardButton", "RateButton"}) ExpectDrawn(shot("home-menu"), "MainMenu", b);
    Press("MainMenu", "LeaderboardButton");
    ExpectDrawn(shot("home-leaderboard"), "LeaderboardPanel", "CloseButton");
    ExpectTidy({"LeaderboardPanel"});
    Press("LeaderboardPanel", "CloseButton");
    Press("MainMenu", "RateButton");
    ExpectDrawn(shot("home-rating"), "RatingPanel", "CloseButton");
    ExpectTidy({"RatingPanel"});
    Press("RatingPanel", "CloseButton");
    Press("MainMenu", "SettingsButton");
    {
        const auto pic = shot("home-settings");
        ExpectDrawn(pic, "SettingsPanel", "CloseButton");
        ExpectCardHidden(pic, "SettingsPanel");
    }
    ExpectTidy({"SettingsPanel"});
    Press("SettingsPanel", "CloseButton");
    Press("MainMenu", "PlayButton");
    {
        const auto pic = shot("home-horses");
        ExpectDrawn(pic, "HorsePanel", "ChooseButton");
        ExpectDrawn(pic, "HorsePanel", "BackButton");
        ExpectTidy({"HorsePanel", "HorseInfo 0"});
        ExpectClearOf("Horse 0 Bramble", "HorseInfo 0");
    }
    Press("HorsePanel", "ChooseButton");
    Press("RiderPanel", "NextButton");
    {
        const auto pic = shot("home-riders");
        ExpectDrawn(pic, "RiderPanel", "BuyButton");
        ExpectTidy({"RiderPanel"});
    }
    Press("RiderPanel", "BuyButton");
    ExpectDrawn(shot("home-no-cash"), "NotEnoughCashDialog", "CloseButton");
    ExpectTidy({"NotEnoughCashDialog"});
    Press("NotEnoughCashDialog", "CloseButton");
    Press("RiderPanel", "PreviousButton");
    Press("RiderPanel", "ChooseButton");
    {
        const auto pic = shot("home-chapters");
        ExpectDrawn(pic, "ChapterPanel", "StartButton");
        ExpectCardHidden(pic, "ChapterPanel");
    }
    ExpectTidy({"ChapterPanel"});
    Press("ChapterPanel", "StartButton");
    {
        const auto pic = shot("home-levels");
        ExpectDrawn(pic, "LevelPanel", "PlayButton");
        ExpectDrawn(pic, "LevelPanel", "Selected");  // the first level, the only one open
        ExpectCardHidden(pic, "LevelPanel");
        ExpectTidy({"LevelPanel"});
    }
    PlainDialog::ShowMessage("Thank you for your feedback!", nullptr);
    Frames(2);
    ExpectDrawn(shot("dialog"), "PlainDialog", "OkButton");
    ExpectTidy({"PlainDialog"});
    Press("PlainDialog", "OkButton");
    PlainLoading* loading = PlainLoading::Create();
    loading->Show("Sending...");
    Frames(10);
    {
        const auto pic = shot("loading");
        GameObject* spinner = In("PlainLoading", "Spinner");
        ASSERT_NE(spinner, nullptr);
        const Rect r = spinner->GetComponent<RectTransform>()->screenRect();
        EXPECT_GT(pic.MeanAround(r.center(), 1).r, -1.0f);
        // The dots of the indicator lie on its rim, not in its middle.
        float brightest = 0;
        for (float a = 0; a < 6.28f; a += 0.05f) {
            const Color c = pic.At(r.center().x + 0.36f * r.width * std::sin(a), r.center().y + 0.36f * r.height * std::cos(a));
            brightest = std::max(brightest, c.r + c.g);
        }
        EXPECT_GT(brightest, 1.2f) << "the loading indicator's dots";
    }
    loading->Hide();
}

TEST_P(HomePictures, TheStartUpOverlayShowsItsBarGrowing) {
    // A second home scene of the run closes the overlay at once, so this looks at a fresh run's.
    game_.reset();
    game_ = game_test::MakeGame(data_.path(), GetParam().width, GetParam().height);
    ASSERT_TRUE(game_);
    SceneArt::Install(game_->runtime, &game_->data().stable);
    game_->runtime.AddService(&renderer());
    ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));
    Wait(0.75f);
    const auto pic = gl_test::Capture(renderer());
    gl_test::Keep(renderer(), Tag("startup"));
    GameObject* bar = In("StartupOverlay", "ProgressBar");
    ASSERT_NE(bar, nullptr);
    const Rect r = bar->GetComponent<RectTransform>()->screenRect();
    const Color fill = bar->GetComponent<Image>()->drawColor();
    // Two frames past a second on its way: filled over about its first fifteenth, empty beyond.
    EXPECT_LT(Distance(pic.MeanAround({r.x + r.width * 0.02f, r.center().y}, 1), fill), 0.2f);
    EXPECT_GT(Distance(pic.MeanAround({r.x + r.width * 0.5f, r.center().y}, 1), fill), 0.3f);
}

// The confirmation of a sent feedback hides the panel it lies on: the typed text beneath its box
// does not show through.
TEST_P(HomePictures, TheConfirmationHidesThePanelBeneathIt) {
    Press("TutorialPanel", "CloseButton");
    Press("MainMenu", "RateButton");
    Press("RatingPanel", "Star2");
    Wait(0.5f);
    GameObject* field = In("RatingPanel", "Feedback");
    ASSERT_NE(field, nullptr);
    field->GetComponent<InputField>()->SetText("too hard");
    Press("RatingPanel", "SendButton");
    Wait(2.5f);
    ASSERT_NE(FindObjectOfType<PlainDialog>(), nullptr);
    const auto pic = gl_test::Capture(renderer());
    gl_test::Keep(renderer(), Tag("feedback-sent"));
    const Rect box = In("PlainDialog", "Box")->GetComponent<RectTransform>()->screenRect();
    const Rect ok = In("PlainDialog", "OkButton")->GetComponent<RectTransform>()->screenRect();
    const Rect under = field->GetComponent<RectTransform>()->screenRect();
    // The white of the field, right of its text, under the box and clear of the message and OK.
    const Vector2 at{under.x + under.width * 0.9f, under.y + under.height * 0.75f};
    ASSERT_TRUE(box.Contains(at) && !ok.Contains(at)) << "the field lies under the box, clear of OK";
    // The field, dimmed by the dialog's shade, is grey there: a box a few per cent see-through
    // shows it by about 0.01, within the drawing's rounding of 1/255 when opaque.
    const Color seen = pic.MeanAround(at, 1);
    EXPECT_LT(Distance(seen, In("PlainDialog", "Box")->GetComponent<Image>()->drawColor()), 0.006f)
        << "the field shows through the box: " << seen.r << " " << seen.g << " " << seen.b;
}

// When the start-up overlay closes on a first run, the tutorial is there to read at once: the
// fading title picture lies behind it, not over it.
TEST_P(HomePictures, TheFadingTitleLeavesTheTutorialReadable) {
    game_.reset();  // it has closed the tutorial for this folder: a first run needs a folder of its own
    TempFolder firstRun{"clearround-first-run"};
    game_ = game_test::MakeGame(firstRun.path(), GetParam().width, GetParam().height);
    ASSERT_TRUE(game_);
    SceneArt::Install(game_->runtime, &game_->data().stable);
    game_->runtime.AddService(&renderer());
    ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));
    Wait(2.25f);
    ASSERT_FALSE(In("StartupOverlay", "ProgressBar")) << "the overlay has closed";
    ASSERT_NE(SceneManager::activeScene()->Find("TitlePicture"), nullptr) << "the title is still fading";
    const auto pic = gl_test::Capture(renderer());
    gl_test::Keep(renderer(), Tag("tutorial-under-title"));
    ExpectDrawn(pic, "TutorialPanel", "CloseButton");
    game_->runtime.RemoveService(&renderer());
    game_.reset();  // before its folder goes
}

INSTANTIATE_TEST_SUITE_P(Sizes, HomePictures, ::testing::Values(Size{1280, 720}, Size{844, 390}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
