// The home scene as a player meets it: the overlay, the tutorial, the way through the stable to a
// level, the locks, the shop, the keys and the way back from a ride.
#include <gtest/gtest.h>

#include <string>

#include "common/stored_keys.h"
#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "online/version_manager.h"
#include "platform/audio.h"
#include "platform/gameservices.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/services/scripted_game_services.h"
#include "platform/store.h"
#include "platform/ui_button.h"
#include "platform/ui_event_system.h"
#include "platform/ui_input.h"
#include "platform/ui_input_field.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "progression/cash_bank.h"
#include "progression/chapter_selection.h"
#include "progression/home_camera.h"
#include "progression/plain_dialog.h"
#include "progression/plain_loading.h"
#include "progression/rider_selection.h"
#include "scenes/game_scenes.h"
#include "scenes/rider_figure.h"
#include "shell/splash_screen.h"

namespace {
// The same course twice, so that level 2 has a course of its own to be locked, selected and
// ridden. The waypoint ends the path at z = 30 + 12 = 42, beyond the second hurdle.
const char* kCourses = R"({"courses": [
  {"time": 40, "allowedPenalties": 1,
    "hurdles": [{"position": [0, 0, 10], "heading": 0, "bars": [0.3, 0.55, 0.8, 1.05, 1.3], "width": 3},
                {"position": [0, 0, 30], "heading": 0, "bars": [0.3, 0.55, 0.8, 1.05, 1.3], "width": 3}],
    "waypoints": [{"hurdle": 1, "offset": 12, "stopingDistance": 3}]},
  {"time": 40, "allowedPenalties": 1,
    "hurdles": [{"position": [0, 0, 10], "heading": 0, "bars": [0.3, 0.55, 0.8, 1.05, 1.3], "width": 3},
                {"position": [0, 0, 30], "heading": 0, "bars": [0.3, 0.55, 0.8, 1.05, 1.3], "width": 3}],
    "waypoints": [{"hurdle": 1, "offset": 12, "stopingDistance": 3}]}]})";
// Horse B has no "about" text, so the field must be optional. Rider R is free and S costs 1500,
// the price on which the shop tests base their sums.
const char* kStable = R"({"horses": [{"name": "A", "coat": "#804020", "about": "First"}, {"name": "B", "coat": "#202020"}],
    "riders": [{"name": "R", "jacket": "#2040a0", "price": 0}, {"name": "S", "jacket": "#a02040", "price": 1500}]})";

// Searches depth first below the given transform, which is not itself compared, and returns the
// first match or null. Activity is not looked at, so a hidden object is found too and callers
// check it themselves.
GameObject* FindIn(const Transform& t, const std::string& name) {
    for (Transform* c : t.children()) {
        if (c->gameObject()->name() == name) return c->gameObject();
        if (GameObject* g = FindIn(*c, name)) return g;
    }
    return nullptr;
}

class HomeScene : public ::testing::Test {
protected:
    // Game statics outlive a test, so they are reset before anything is built. The in-memory store
    // has to be installed before a scene loads, so that each test begins with no cash, progress or
    // tutorial mark and leaves the player's own settings alone.
    HomeScene() {
        ResetGameStatics();
        Log::SetEchoToStderr(false);
        AudioEngine::Get().ResetForTests();
        store = SettingsStore::InMemory();
        Store::Install(store.get());
        rt.AddService(&input);
        rt.AddService(&events);
        rt.AddService(&world);
        std::string error;
        auto courses = CourseData::Parse(kCourses, "courses.json", error);
        auto stable = StableData::Parse(kStable, "stable.json", error);
        EXPECT_TRUE(courses && stable) << error;
        // Fatal assertions cannot be used in a constructor, so the check above lets the code run
        // on. This guard keeps it from dereferencing an empty result.
        if (courses && stable) RegisterGameScenes(GameData{*courses, *stable});
    }
    ~HomeScene() override {
        // The services and the store are members of this fixture, so the global pointers to them
        // are dropped before the members are destroyed. The call is made whether or not the test
        // installed the services.
        GameServices::Install(nullptr);
        Store::Install(nullptr);
        ResetGameStatics();
        Log::SetEchoToStderr(true);
    }
    void Frames(int n) {
        // Time advances by a fixed step, so frame counts translate into seconds: 60 frames are one
        // second, 6 are 0.1 s.
        for (int i = 0; i < n; ++i) rt.Frame(1.0 / 60);
    }
    // Past the start-up overlay.
    void Open() {
        // A fatal assertion in a helper leaves only the helper, so after a failed load the test
        // itself goes on. The 125 frames are about 2.1 s.
        ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));
        Frames(125);
    }
    GameObject* Find(const std::string& name) const { return SceneManager::activeScene()->Find(name); }
    // Panels repeat names such as "CloseButton" and "ChooseButton", so the search starts from the
    // panel. A missing panel or child gives null, which Tap reports as a failure.
    GameObject* In(const char* panel, const std::string& name) const {
        GameObject* p = Find(panel);
        return p ? FindIn(p->transform(), name) : nullptr;
    }
    // A missing object counts as not shown, so a false result does not tell a hidden object from
    // one that does not exist.
    bool Shown(const char* name) const {
        GameObject* g = Find(name);
        return g && g->activeInHierarchy();
    }
    // A tap, then a look at what it brought: longer than a double click, so that the next tap is
    // a click of its own.
    void Tap(GameObject* go) {
        ASSERT_NE(go, nullptr);
        ASSERT_TRUE(go->activeInHierarchy()) << go->name() << " is not on screen";
        // The tap goes through the input system at the widget's place on screen and not straight
        // to its handler, so the tests also notice something else catching it.
        UiInput::TapOn(input, *go->GetComponent<RectTransform>());
        Frames(kLookFrames);
    }
    // 24 frames are 0.4 s. A smaller value must still outlast the time in which a fresh button
    // ignores a second click, or taps in a row would be lost.
    static constexpr int kLookFrames = 24;
    // Press and release get a frame each, so that two calls with the same key count as two
    // presses.
    void Key(KeyCode k) {
        input.QueueKeyDown(k);
        Frames(1);
        input.QueueKeyUp(k);
        Frames(1);
    }

    // Owns the store, while Store::Install gets a bare pointer. Members are destroyed in reverse
    // order, so as the first one it outlives the runtime and its scenes.
    std::unique_ptr<SettingsStore> store;
    // Installed only by the tests that count on it.
    ScriptedGameServices services;
    Runtime rt;
    InputSystem input;
    // Takes the address of input, so it has to be declared after it.
    EventSystem events{&input};
    PhysicsWorld world;
};

TEST_F(HomeScene, AFreshPlayerTapsFromTheTutorialThroughTheStableToTheFirstLevel) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));
    Frames(2);
    EXPECT_TRUE(Shown("StartupOverlay"));
    bool music = false;
    for (const PlayEvent& e : AudioEngine::Get().events()) music = music || (e.clip == "music" && !e.oneShot);
    EXPECT_TRUE(music) << "music from the menu's first frame";
    // Together with the two frames above this makes the 125 of Open(), split here to look at the
    // menu while the overlay still covers it.
    Frames(123);
    EXPECT_FALSE(Shown("StartupOverlay"));
    ASSERT_TRUE(Shown("TutorialPanel"));
    EXPECT_FALSE(Shown("SettingsPanel")) << "the settings ran their first frame and hid";
    EXPECT_FALSE(Shown("RiderPanel"));
    EXPECT_TRUE(Find("Horse 0 A")->activeSelf());
    EXPECT_TRUE(Find("Rider 0 R")->activeSelf()) << "the selected rider sits on the selected horse";
    EXPECT_TRUE(Shown("HorseInfo 0"));

    Tap(In("TutorialPanel", "CloseButton"));
    // Closing the tutorial is what stores the mark; with the mark set, as other tests do before
    // opening the scene, the panel does not come up.
    EXPECT_TRUE(store->HasKey(StoredKeys::kTutorial));
    Tap(In("MainMenu", "PlayButton"));
    ASSERT_TRUE(Shown("HorsePanel"));
    EXPECT_FALSE(Find("Rider 0 R")->activeSelf()) << "the horse panel shows the horse alone";
    Tap(In("HorsePanel", "NextButton"));
    EXPECT_EQ(HomeCamera::horseIndex, 1);
    EXPECT_TRUE(Find("Horse 1 B")->activeSelf());
    EXPECT_FALSE(Find("Horse 0 A")->activeSelf());
    Tap(In("HorsePanel", "ChooseButton"));
    ASSERT_TRUE(Shown("RiderPanel"));
    EXPECT_FALSE(Find("Horse 1 B")->activeSelf());
    EXPECT_EQ(In("RiderPanel", "RiderName")->GetComponent<Text>()->text, "R");
    // Without its horse the rider stands on the stable floor, not in the air where the saddle was.
    const Transform& rider = Find("Rider 0 R")->transform();
    // The reference to the rider's transform is read again after the choice, so the same rider
    // object has to last from panel to panel, moved and not rebuilt.
    EXPECT_NEAR(rider.position().y, RiderFigure::kStandingHeight, 1e-4f);
    Tap(In("RiderPanel", "ChooseButton"));
    ASSERT_TRUE(Shown("ChapterPanel"));
    EXPECT_TRUE(Find("Horse 1 B")->activeSelf());
    const Vector3 saddle = Find("Horse 1 B")->transform().Find("Saddle")->position();
    EXPECT_LT(Vector3::Distance(rider.position(), saddle), 1e-4f) << "back in the saddle of the horse chosen";
    EXPECT_TRUE(Shown("Chapter1"));
    EXPECT_FALSE(Find("Chapter2")->GetComponent<Button>()->interactable);
    Tap(In("ChapterPanel", "StartButton"));
    ASSERT_TRUE(Shown("LevelPanel"));
    EXPECT_EQ(GameManager::LevelNo, 1);
    EXPECT_TRUE(In("LevelPanel", "Level1")->GetComponent<Button>()->interactable);
    EXPECT_FALSE(In("LevelPanel", "Level2")->GetComponent<Button>()->interactable);
    // The taps so far have clicked as well, so the events are cleared to make the click found
    // below that of the level button.
    AudioEngine::Get().ClearEvents();
    Tap(In("LevelPanel", "Level1"));
    bool clicked = false;
    for (const PlayEvent& e : AudioEngine::Get().events()) clicked = clicked || (e.clip == "click" && e.oneShot);
    EXPECT_TRUE(clicked);
    Frames(5);
    ASSERT_EQ(SceneManager::activeSceneName(), "PlayScene");
    // The choice made in the stable has to survive the change of scene. The field called rider
    // holds the horse object here.
    EXPECT_EQ(GameManager::instance->rider.get(), Find("Horse 1 B"));
}

// The overlay belongs to the shell and the sign-in to the online services: the scene joins them.
TEST_F(HomeScene, TheStartUpOverlaySignsInAsItClosesOnEveryHomeScene) {
    GameServices::Install(&services);
    ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));
    Frames(2);
    EXPECT_EQ(services.authenticateCalls(), 0);
    Frames(123);
    ASSERT_FALSE(Shown("StartupOverlay"));
    EXPECT_EQ(services.authenticateCalls(), 1);
    // Signs the scripted player out, so that the second Home scene again starts with nobody signed
    // in.
    services.SetAuthenticated(false);
    ASSERT_TRUE(SceneManager::LoadSceneNow("PlayScene"));
    Frames(3);
    ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));
    Frames(2);
    EXPECT_EQ(services.authenticateCalls(), 2) << "a later overlay closes on its first frame and signs in again";
}

TEST_F(HomeScene, ALockedChapterCannotBeStartedAndPagingWraps) {
    Open();
    Tap(In("TutorialPanel", "CloseButton"));
    Tap(In("MainMenu", "PlayButton"));
    Tap(In("HorsePanel", "ChooseButton"));
    Tap(In("RiderPanel", "ChooseButton"));
    // Paging back from chapter 1 lands on chapter 3, and RightArrow from there returns to 1, so
    // the wrap is tried once by button and once by key.
    Tap(In("ChapterPanel", "PreviousButton"));
    EXPECT_TRUE(Shown("Chapter3"));
    EXPECT_EQ(GameManager::ChapterNo, 3);
    EXPECT_FALSE(In("ChapterPanel", "StartButton")->GetComponent<Button>()->interactable);
    Key(KeyCode::Return);
    EXPECT_TRUE(Shown("ChapterPanel")) << "Return presses only what can be pressed";
    Key(KeyCode::RightArrow);
    EXPECT_EQ(GameManager::ChapterNo, 1);
    Key(KeyCode::Return);
    EXPECT_TRUE(Shown("LevelPanel"));
}

TEST_F(HomeScene, EscapeGoesBackPanelByPanelAndQuitsOnlyFromTheMainMenu) {
    store->SetInt(StoredKeys::kTutorial, 1);
    Open();
    EXPECT_FALSE(Shown("TutorialPanel"));
    Key(KeyCode::Return);  // Play
    Key(KeyCode::Return);  // this horse
    Key(KeyCode::Return);  // this rider
    ASSERT_TRUE(Shown("ChapterPanel"));
    Key(KeyCode::Escape);
    EXPECT_TRUE(Shown("RiderPanel"));
    // Two presses lead from the rider panel to the horse panel and on to the main menu. A third
    // would quit, which is why the request is checked right after.
    Key(KeyCode::Escape);
    Key(KeyCode::Escape);
    EXPECT_TRUE(Shown("MainMenu"));
    EXPECT_FALSE(rt.quitRequested());
    Tap(In("MainMenu", "SettingsButton"));
    ASSERT_TRUE(Shown("SettingsPanel"));
    Key(KeyCode::Escape);
    EXPECT_FALSE(Shown("SettingsPanel"));
    EXPECT_TRUE(Shown("MainMenu"));
    EXPECT_FALSE(rt.quitRequested()) << "closing the settings is not leaving the app";
    Key(KeyCode::Escape);
    EXPECT_TRUE(rt.quitRequested());
}

TEST_F(HomeScene, TheMenuOpensTheLeaderboardAndTheRatingAndEscapeClosesThemWithoutQuitting) {
    store->SetInt(StoredKeys::kTutorial, 1);
    Open();
    EXPECT_EQ(In("MainMenu", "CashLabel")->GetComponent<Text>()->text, "0");
    struct Case {
        const char* button;
        const char* panel;
    };
    for (const Case& c : {Case{"LeaderboardButton", "LeaderboardPanel"}, Case{"RateButton", "RatingPanel"}}) {
        SCOPED_TRACE(c.button);
        EXPECT_FALSE(Shown(c.panel));
        Tap(In("MainMenu", c.button));
        EXPECT_TRUE(Shown(c.panel));
        Key(KeyCode::Escape);
        EXPECT_FALSE(Shown(c.panel));
        EXPECT_TRUE(Shown("MainMenu"));
        EXPECT_FALSE(rt.quitRequested()) << "closing the panel is not leaving the app";
    }
    // The menu's own Escape must still work once both panels have been opened and closed, so that
    // closing them does not leave the key blocked.
    Key(KeyCode::Escape);
    EXPECT_TRUE(rt.quitRequested());
}

TEST_F(HomeScene, TheShopSellsARiderOnlyForEnoughCash) {
    store->SetInt(StoredKeys::kTutorial, 1);
    // One short of the price of 1500, so the first try to buy must fail and leave the balance at
    // 1499. Adding 1 makes exactly the price, which has to be enough and leaves 0.
    CashBank::AddCash(1499);
    Open();
    Tap(In("MainMenu", "PlayButton"));
    Tap(In("HorsePanel", "ChooseButton"));
    Tap(In("RiderPanel", "NextButton"));
    EXPECT_EQ(In("RiderPanel", "Price")->GetComponent<Text>()->text, "1,500");
    EXPECT_FALSE(Shown("ChooseButton") && In("RiderPanel", "ChooseButton")->activeInHierarchy());
    Tap(In("RiderPanel", "BuyButton"));
    ASSERT_TRUE(Shown("NotEnoughCashDialog"));
    EXPECT_EQ(CashBank::AccountBalance(), 1499);
    Tap(In("NotEnoughCashDialog", "CloseButton"));
    EXPECT_FALSE(Shown("NotEnoughCashDialog"));
    CashBank::AddCash(1);
    Tap(In("RiderPanel", "BuyButton"));
    EXPECT_EQ(CashBank::AccountBalance(), 0);
    // The key ends in the rider's index in the stable list, counted from 0, and its presence marks
    // the rider as bought.
    EXPECT_TRUE(store->HasKey("Rider1"));
    EXPECT_TRUE(In("RiderPanel", "ChooseButton")->activeInHierarchy());
    // The balance is 0 at once, but the label is held to the new amount only after 61 frames, just
    // over a second.
    Frames(61);
    EXPECT_EQ(In("RiderPanel", "CashLabel")->GetComponent<Text>()->text, "0");
}

TEST_F(HomeScene, NextLevelFromARideOpensOnTheLevelPanelWithTheNewLevelSelected) {
    store->SetInt(StoredKeys::kTutorial, 1);
    store->SetInt(StoredKeys::kLevelsPlayed, 1);
    SplashScreen::splashDone = true;  // back from a ride: the overlay closes at once
    // Tells the next Home scene to open on the level panel instead of the menu. Like the flag
    // above it is a static, so it has to be set before the scene loads.
    HomeCamera::selectLevel = true;
    ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));
    Frames(2);
    EXPECT_FALSE(Shown("StartupOverlay"));
    EXPECT_FALSE(Shown("MainMenu"));
    ASSERT_TRUE(Shown("LevelPanel"));
    // One level played makes level 2 the newest open one, and it is selected without a tap.
    EXPECT_EQ(GameManager::LevelNo, 2);
    EXPECT_TRUE(In("Level2", "Selected")->activeSelf());
    EXPECT_FALSE(In("Level1", "Selected")->activeSelf());
    Key(KeyCode::Return);
    Frames(5);
    EXPECT_EQ(SceneManager::activeSceneName(), "PlayScene");
}


// Rate, a low star, a text, Send: while the overlay says it is sending, keys reach nothing beneath
// it; the confirmation takes Return; only then do the panel's keys work again, and the menu's last.
TEST_F(HomeScene, TheSendingOverlayAndItsConfirmationTakeTheKeysFromEverythingBeneath) {
    store->SetInt(StoredKeys::kTutorial, 1);
    Open();
    Tap(In("MainMenu", "RateButton"));
    Tap(In("RatingPanel", "Star2"));
    Tap(In("RatingPanel", "SendButton"));
    ASSERT_NE(FindObjectOfType<PlainLoading>(), nullptr);
    // Both keys are tried because Escape would close the panel and Return would press one of its
    // buttons. With the 24 frames of the last tap, the overlay must stay up for about half a
    // second.
    for (KeyCode k : {KeyCode::Escape, KeyCode::Return, KeyCode::Escape}) {
        Key(k);
        EXPECT_TRUE(Shown("RatingPanel")) << "the panel beneath the overlay stays";
        EXPECT_NE(FindObjectOfType<PlainLoading>(), nullptr);
        EXPECT_FALSE(rt.quitRequested());
    }
    // Two more seconds are enough for the sending to end, after which the dialog has replaced the
    // overlay.
    Frames(120);
    ASSERT_EQ(FindObjectOfType<PlainLoading>(), nullptr);
    ASSERT_NE(FindObjectOfType<PlainDialog>(), nullptr);
    Key(KeyCode::Return);
    EXPECT_EQ(FindObjectOfType<PlainDialog>(), nullptr) << "Return confirms the dialog on top";
    EXPECT_TRUE(Shown("RatingPanel")) << "and nothing beneath it";
    Key(KeyCode::Escape);
    EXPECT_FALSE(Shown("RatingPanel"));
    EXPECT_FALSE(rt.quitRequested());
    Key(KeyCode::Escape);
    EXPECT_TRUE(rt.quitRequested());
}

TEST_F(HomeScene, APanelClosedWhileSendingLeavesNoOverlayOverTheMenu) {
    store->SetInt(StoredKeys::kTutorial, 1);
    Open();
    Tap(In("MainMenu", "RateButton"));
    Tap(In("RatingPanel", "Star2"));
    Tap(In("RatingPanel", "SendButton"));
    ASSERT_NE(FindObjectOfType<PlainLoading>(), nullptr);
    // Hides the panel directly and not by its close button, since the overlay must go whatever way
    // the panel is closed.
    Find("RatingPanel")->SetActive(false);
    Frames(2);
    EXPECT_EQ(FindObjectOfType<PlainLoading>(), nullptr);
    Tap(In("MainMenu", "PlayButton"));
    EXPECT_TRUE(Shown("HorsePanel")) << "the menu takes taps again";
}

// Whatever is shown over the main menu at run time (a message, a loading overlay) keeps the back
// key from quitting; the key goes to the dialog, and quits once nothing covers the menu.
TEST_F(HomeScene, TheBackKeyDoesNotQuitUnderADialogOrAnOverlay) {
    store->SetInt(StoredKeys::kTutorial, 1);
    Open();
    PlainLoading* loading = PlainLoading::Create();
    ASSERT_NE(loading, nullptr);
    Frames(1);
    Key(KeyCode::Escape);
    Key(KeyCode::Escape);
    EXPECT_FALSE(rt.quitRequested());
    loading->Hide();
    Frames(1);
    bool closed = false;
    // The callback writes to a local by reference, which is sound because the dialog is confirmed
    // before the test returns.
    PlainDialog::ShowMessage("A message", [&closed] { closed = true; });
    Frames(1);
    Key(KeyCode::Escape);
    EXPECT_TRUE(closed) << "Escape confirms the dialog";
    EXPECT_FALSE(rt.quitRequested());
    Key(KeyCode::Escape);
    EXPECT_TRUE(rt.quitRequested());
}

TEST_F(HomeScene, ReturnInTheFeedbackFieldSendsAndNeverClosesThePanel) {
    store->SetInt(StoredKeys::kTutorial, 1);
    Open();
    Tap(In("MainMenu", "RateButton"));
    Tap(In("RatingPanel", "Star2"));
    // Gives the field the focus, without which the queued text would have nowhere to go. The text
    // arrives with the next frame.
    Tap(In("RatingPanel", "Feedback"));
    input.QueueText("too hard");
    Frames(1);
    Key(KeyCode::Return);
    EXPECT_TRUE(Shown("RatingPanel"));
    EXPECT_NE(FindObjectOfType<PlainLoading>(), nullptr) << "Return sends, as the Send button does";
    Frames(130);
    ASSERT_NE(FindObjectOfType<PlainDialog>(), nullptr);
    FindObjectOfType<PlainDialog>()->Okay();
    Frames(1);
    // The field is emptied once the message has been sent and confirmed, so the same text is not
    // offered again.
    EXPECT_EQ(In("RatingPanel", "Feedback")->GetComponent<InputField>()->text(), "");
}

// A double click on Buy buys the rider; the Ride button that takes Buy's place ignores the second
// click, and takes a click of its own a moment later.
TEST_F(HomeScene, ADoubleClickOnBuyBuysWithoutRiding) {
    store->SetInt(StoredKeys::kTutorial, 1);
    CashBank::AddCash(1500);
    Open();
    Tap(In("MainMenu", "PlayButton"));
    Tap(In("HorsePanel", "ChooseButton"));
    Tap(In("RiderPanel", "NextButton"));
    GameObject* buy = In("RiderPanel", "BuyButton");
    ASSERT_TRUE(buy->activeInHierarchy());
    // The point is worked out once, before the purchase, and used for the three clicks, because
    // Buy disappears after the first and the Ride button then lies under the same point.
    const Vector2 at = UiTest::ScreenCenterOf(*buy->GetComponent<RectTransform>());
    UiInput::Tap(input, at);
    Frames(6);  // 0.1 s: the second click of a double click
    UiInput::Tap(input, at);
    Frames(3);
    EXPECT_TRUE(store->HasKey("Rider1")) << "the first click bought";
    ASSERT_TRUE(In("RiderPanel", "ChooseButton")->activeInHierarchy());
    EXPECT_TRUE(Shown("RiderPanel")) << "the second click did not ride";
    EXPECT_FALSE(Shown("ChapterPanel"));
    // Nine frames have passed since the first click; these 24 more put the third 33 frames, or
    // 0.55 s, after the first and 0.45 s after the second.
    Frames(kLookFrames);
    UiInput::Tap(input, at);
    Frames(3);
    EXPECT_TRUE(Shown("ChapterPanel")) << "a click of its own rides";
}

// The version check runs once a run: every later home scene finds the one the first made.
TEST_F(HomeScene, EveryHomeSceneOfARunSharesOneVersionCheck) {
    // Objects in the persistent scene survive a scene load, so a second manager made by a later
    // Home scene would stay and raise this count.
    auto managers = [this] {
        int n = 0;
        for (const auto& o : rt.persistentScene()->objects()) n += o->GetComponent<VersionManager>() != nullptr;
        return n;
    };
    Open();
    VersionManager* first = VersionManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(managers(), 1);
    for (int ride = 0; ride < 5; ++ride) {
        ASSERT_TRUE(SceneManager::LoadSceneNow("PlayScene"));
        Frames(3);
        ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));
        Frames(3);
    }
    EXPECT_EQ(managers(), 1);
    // A count of 1 would also fit a manager replaced on each visit, so the instance itself is
    // compared with the first.
    EXPECT_EQ(VersionManager::Instance(), first);
}

// A chapter's card says how to open it only while it is locked, and the level panel names the
// chapter whose levels it shows.
TEST_F(HomeScene, ChapterTextsFollowTheLocksAndTheLevelPanelNamesItsChapter) {
    struct Case {
        int levelsPlayed;
        bool arenaLocked;
    };
    for (const Case c : {Case{0, true}, Case{10, false}}) {
        SCOPED_TRACE(c.levelsPlayed);
        store->SetInt(StoredKeys::kTutorial, 1);
        store->SetInt(StoredKeys::kLevelsPlayed, c.levelsPlayed);
        // The chosen chapter is kept in statics that outlast a scene, so each pass starts again
        // from chapter 1, where one RightArrow leads to chapter 2.
        ChapterSelection::chapterIndex = 0;
        GameManager::ChapterNo = 1;
        Open();
        Key(KeyCode::Return);  // Play
        Key(KeyCode::Return);  // this horse
        Key(KeyCode::Return);  // this rider
        ASSERT_TRUE(Shown("ChapterPanel"));
        Key(KeyCode::RightArrow);
        ASSERT_TRUE(Shown("Intro2"));
        const std::string intro = Find("Intro2")->GetComponent<Text>()->text;
        // Compares two truth values: the hint must be there while the arena is locked and gone
        // once it is open. The description checked next must be there in both cases.
        EXPECT_EQ(intro.find("Win all ten meadow levels") != std::string::npos, c.arenaLocked) << intro;
        EXPECT_NE(intro.find("Sand, stands and a crowd"), std::string::npos) << intro;
        // Return does nothing on a locked card, so with no levels played the test steps back to
        // chapter 1 and expects its title; with ten played it goes on into chapter 2.
        const int chapter = c.arenaLocked ? 1 : 2;
        if (c.arenaLocked) Key(KeyCode::LeftArrow);
        Key(KeyCode::Return);
        ASSERT_TRUE(Shown("LevelPanel"));
        EXPECT_EQ(In("LevelPanel", "Title")->GetComponent<Text>()->text,
                  chapter == 1 ? "Chapter 1: The Meadow" : "Chapter 2: The Arena");
    }
}

}  // namespace
