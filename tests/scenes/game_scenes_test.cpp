// The built scenes: what the level controller finds in them, and what a player sees and can press.
#include "platform/ui_button.h"
#include "platform/ui_event_system.h"
#include "platform/ui_input.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "scenes/game_scenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/stored_keys.h"
#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "levelplay/navigation_guide.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "progression/home_camera.h"
#include "progression/rider_selection.h"
#include "shell/audio_manager.h"
#include "shell/scene_loader.h"

namespace {
const char* kOneCourse = R"({"courses": [{"time": 40, "allowedPenalties": 1,
    "hurdles": [{"position": [0, 0, 10], "heading": 0, "bars": [0.3, 0.55, 0.8, 1.05, 1.3], "width": 3},
                {"position": [0, 0, 30], "heading": 0, "bars": [0.3, 0.55, 0.8, 1.05, 1.3], "width": 3}],
    "waypoints": [{"hurdle": 1, "offset": 12, "stopingDistance": 3}]}]})";
const char* kStable = R"({"horses": [{"name": "A", "coat": "#804020"}, {"name": "B", "coat": "#202020"}],
    "riders": [{"name": "R", "jacket": "#2040a0", "price": 0}]})";

void ResetStatics() {
    ResetGameStatics();
    Store::DeleteKey(StoredKeys::kLevelsPlayed);
    Store::DeleteKey(StoredKeys::kTutorial);
    Store::Save();
}

class GameScenes : public ::testing::Test {
protected:
    GameScenes() {
        ResetStatics();
        Log::SetEchoToStderr(false);
        AudioEngine::Get().ResetForTests();
        rt.AddService(&input);
        rt.AddService(&events);
        rt.AddService(&world);
        std::string error;
        auto courses = CourseData::Parse(kOneCourse, "courses.json", error);
        auto stable = StableData::Parse(kStable, "stable.json", error);
        EXPECT_TRUE(courses && stable) << error;
        if (courses && stable) RegisterGameScenes(GameData{*courses, *stable});
    }
    ~GameScenes() override {
        ResetStatics();
        Log::SetEchoToStderr(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(1.0 / 60);
    }
    GameObject* Find(const char* name) const { return SceneManager::activeScene()->Find(name); }
    // A button by name among a panel's children (several panels have a "CloseButton").
    static Button* ButtonIn(GameObject* panel, const char* name) {
        std::vector<Button*> buttons;
        panel->GetComponentsInChildren<Button>(buttons, true);
        for (Button* b : buttons)
            if (b->gameObject()->name() == name) return b;
        return nullptr;
    }

    Runtime rt;
    InputSystem input;
    EventSystem events{&input};
    PhysicsWorld world;
    LogCapture log;
};

TEST_F(GameScenes, ALevelPastTheLastCourseRidesTheLastCourseAndSaysSo) {
    GameManager::LevelNo = 7;
    ASSERT_TRUE(SceneManager::LoadSceneNow("PlayScene"));
    Frames(2);
    ASSERT_NE(GameManager::instance, nullptr);
    // The level itself becomes the last course's, so what is ridden and what a win stores agree.
    EXPECT_EQ(GameManager::LevelNo, 1);
    EXPECT_EQ(GameManager::instance->currentLevel().hurdles.size(), 2u);
    EXPECT_TRUE(Find("Hurdle 1.1")->activeSelf());
    EXPECT_EQ(NavigationGuide::Instance->currentHurdle.get(), Find("Hurdle 1.1"));
    EXPECT_TRUE(log.Contains("has no course for level 7")) << "no warning logged";
    EXPECT_EQ(GameManager::ProgressNumber(), 1);
}

TEST_F(GameScenes, BarsRestUntouchedAndNothingIsJudgedBeforeTheRide) {
    GameManager::LevelNo = 1;
    ASSERT_TRUE(SceneManager::LoadSceneNow("PlayScene"));
    Frames(180);
    GameManager* gm = GameManager::instance;
    ASSERT_NE(gm, nullptr);
    for (const Ref<GameObject>& h : gm->currentLevel().hurdles) {
        ASSERT_TRUE(h->activeInHierarchy());
        std::vector<Rigidbody*> bars;
        h->GetComponentsInChildren(bars);
        ASSERT_EQ(bars.size(), 5u);
        for (Rigidbody* bar : bars) EXPECT_FALSE(bar->hasFallen()) << h->name() << " " << bar->gameObject()->name();
    }
    EXPECT_EQ(gm->penalties, 0);
    EXPECT_EQ(gm->hurdlesCrossed, 0);
    // Only the ridden horse is out, standing still until the start button is pressed.
    EXPECT_TRUE(gm->rider->activeSelf());
    EXPECT_EQ(gm->remainingTime, 40);
    EXPECT_EQ(GameUI::instance->timeLabel->text, "00:40");
}

struct ChapterCase {
    int chapter;
    bool meadow, arena;
};
class Chapters : public GameScenes, public ::testing::WithParamInterface<ChapterCase> {};

TEST_P(Chapters, EachChapterRidesInItsEnvironment) {
    GameManager::ChapterNo = GetParam().chapter;
    GameManager::LevelNo = 1;
    ASSERT_TRUE(SceneManager::LoadSceneNow("PlayScene"));
    Frames(1);
    EXPECT_EQ(Find("Meadow")->activeSelf(), GetParam().meadow);
    EXPECT_EQ(Find("Arena")->activeSelf(), GetParam().arena);
}

INSTANTIATE_TEST_SUITE_P(Table, Chapters,
                         ::testing::Values(ChapterCase{1, true, false}, ChapterCase{2, false, true},
                                           ChapterCase{3, true, false}));

// The home menu's panels open from their buttons and close from their own; a panel gone while the
// scene lives leaves its button harmless.
TEST_F(GameScenes, TheHomePanelsOpenAndCloseFromTheirButtons) {
    struct PanelCase {
        const char* button;
        const char* panel;
    };
    for (const PanelCase& c : {PanelCase{"LeaderboardButton", "LeaderboardPanel"}, PanelCase{"RateButton", "RatingPanel"}}) {
        SCOPED_TRACE(c.panel);
        Store::SetInt(StoredKeys::kTutorial, 1);
        ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));
        Frames(125);  // past the start-up overlay
        GameObject* panel = Find(c.panel);
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->activeSelf());
        Button* open = Find(c.button)->GetComponent<Button>();
        UiInput::TapOn(input, *open);
        Frames(1);
        EXPECT_TRUE(panel->activeSelf());

        Button* close = ButtonIn(panel, "CloseButton");
        ASSERT_NE(close, nullptr);
        UiInput::TapOn(input, *close);
        Frames(1);
        EXPECT_FALSE(panel->activeSelf());

        Object::Destroy(panel);
        Frames(1);
        ASSERT_EQ(Find(c.panel), nullptr);
        AudioEngine::Get().ClearEvents();
        UiInput::TapOn(input, *open);  // under the sanitizers a dangling listener would be a use after free
        Frames(1);
        bool clicked = false;
        for (const PlayEvent& e : AudioEngine::Get().events()) clicked = clicked || e.clip == "click";
        EXPECT_TRUE(clicked) << "the tap reached the button";
        EXPECT_EQ(Find(c.panel), nullptr);
    }
}

// The online buttons sit on the main menu beside what it shows already, on a desktop and on a
// phone held sideways: nothing of the menu, the cash or the selected horse's card lies under them.
TEST_F(GameScenes, TheOnlineButtonsCoverNothingOnTheMainMenu) {
    struct ScreenSize {
        int width, height;
    };
    for (const ScreenSize size : {ScreenSize{1280, 720}, ScreenSize{844, 390}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Screen::SetSize(size.width, size.height);
        ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));
        Frames(2);
        GameObject* menu = Find("MainMenu");
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->activeInHierarchy());
        std::vector<std::pair<std::string, Rect>> shown;
        std::vector<RectTransform*> menuRects;
        menu->GetComponentsInChildren<RectTransform>(menuRects);
        for (RectTransform* rect : menuRects)
            for (const char* name : {"Title", "Cash", "UpdateNotice", "PlayButton", "QuitButton"})
                if (rect->gameObject()->name() == name) shown.emplace_back(name, rect->screenRect());
        for (Transform* child : Find("HomeCanvas")->transform().children())
            if (GameObject* card = child->gameObject(); card->name().rfind("HorseInfo", 0) == 0 && card->activeInHierarchy())
                shown.emplace_back(card->name(), card->GetComponent<RectTransform>()->screenRect());
        ASSERT_GE(shown.size(), 4u) << "the menu's own widgets are found";
        for (const char* name : {"RateButton", "LeaderboardButton"}) {
            SCOPED_TRACE(name);
            GameObject* button = Find(name);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->activeInHierarchy());
            const Rect r = button->GetComponent<RectTransform>()->screenRect();
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.xMax(), static_cast<float>(size.width));
            EXPECT_LE(r.yMax(), static_cast<float>(size.height));
            for (const auto& [other, rect] : shown) EXPECT_FALSE(r.Overlaps(rect)) << "lies over " << other;
        }
        // Nor does the update notice lie over the menu's column.
        GameObject* notice = Find("UpdateNotice");
        ASSERT_NE(notice, nullptr);
        const Rect n = notice->GetComponent<RectTransform>()->screenRect();
        for (const char* name : {"PlayButton", "SettingsButton", "MoreGamesButton", "PrivacyButton", "ShareButton", "QuitButton"})
            EXPECT_FALSE(n.Overlaps(Find(name)->GetComponent<RectTransform>()->screenRect())) << "the notice over " << name;
        const Rect rate = Find("RateButton")->GetComponent<RectTransform>()->screenRect();
        EXPECT_FALSE(rate.Overlaps(Find("LeaderboardButton")->GetComponent<RectTransform>()->screenRect()));
    }
    Screen::SetSize(1280, 720);
}

// The pause panel's Sound button opens the music and effects settings above it, and their close
// hides them again, paused or not.
TEST_F(GameScenes, ThePausePanelOpensTheSoundSettings) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("PlayScene"));
    Frames(2);
    GameObject* sound = Find("SettingsPanel");
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->activeSelf()) << "hidden after its first frame";
    UiInput::TapOn(input, *Find("PauseButton")->GetComponent<Button>());
    Frames(40);
    ASSERT_EQ(Time::timeScale(), 0.0f);
    UiInput::TapOn(input, *Find("SoundButton")->GetComponent<Button>());
    Frames(1);
    EXPECT_TRUE(sound->activeSelf());
    Button* close = ButtonIn(sound, "CloseButton");
    ASSERT_NE(close, nullptr);
    UiInput::TapOn(input, *close);
    Frames(1);
    EXPECT_FALSE(sound->activeSelf());
    EXPECT_TRUE(GameUI::instance->pauseUI->activeSelf()) << "the pause panel stays below";
}

// The keys press only buttons a player sees: Return goes on from the menu through the stable to
// the level and starts the ride, a locked chapter stops it, Escape pauses and resumes the ride.
TEST_F(GameScenes, KeysPressTheButtonsOnScreen) {
    auto key = [&](KeyCode k) {
        input.QueueKeyDown(k);
        Frames(1);
        input.QueueKeyUp(k);
        Frames(1);
    };
    Store::SetInt(StoredKeys::kTutorial, 1);
    ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));
    Frames(125);  // past the start-up overlay
    key(KeyCode::Return);  // Play
    key(KeyCode::Return);  // this horse
    key(KeyCode::Return);  // this rider
    ASSERT_TRUE(Find("ChapterPanel")->activeInHierarchy());
    key(KeyCode::RightArrow);  // chapter 2 is locked: its start control can't be pressed, nor can its key
    EXPECT_EQ(GameManager::ChapterNo, 2);
    key(KeyCode::Return);
    Frames(5);
    EXPECT_EQ(SceneManager::activeSceneName(), "Home");
    EXPECT_TRUE(Find("ChapterPanel")->activeInHierarchy());
    key(KeyCode::LeftArrow);
    key(KeyCode::Return);  // to the level panel
    key(KeyCode::Return);  // ride the selected level
    Frames(5);
    ASSERT_EQ(SceneManager::activeSceneName(), "PlayScene");

    Frames(2);
    ASSERT_TRUE(Find("StartButton")->activeSelf());
    key(KeyCode::Escape);  // the pause button is on screen before the start, as with the mouse
    EXPECT_TRUE(GameUI::instance->pauseUI->activeSelf());
    key(KeyCode::Escape);
    EXPECT_FALSE(GameUI::instance->pauseUI->activeSelf());
    key(KeyCode::Return);
    EXPECT_FALSE(Find("StartButton")->activeSelf());
    EXPECT_TRUE(GameManager::instance->IsInvoking(&GameManager::SecondDown));
    key(KeyCode::P);
    Frames(40);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    key(KeyCode::P);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(GameUI::instance->pauseUI->activeSelf());
}

}  // namespace
