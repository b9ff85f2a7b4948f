// The home menu's own operations: the share sequence over the Android bridge, the store links,
// the tutorial flag and the back key.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/stored_keys.h"
#include "platform/android.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "progression/home.h"
#include "progression/quit.h"
#include "progression/tutorial.h"
#include "scenes/game_scenes.h"
#include "scenes/scene_builders.h"
#include "shell/game_config.h"

namespace {

// The Home scene registered here carries a Tutorial, so each load builds a new panel while the
// in-memory store lives on. That is how a test can tell what is remembered from what is rebuilt.
class HomeMenu : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        ResetGameStatics();
        GameConfig::ResetToDefaults();
        // The share test expects this name as its subject and this package id at the end of its
        // listing link.
        Application::SetIdentity("Clear Round", "com.clearround.game");
        store = SettingsStore::InMemory();
        Store::Install(store.get());
        // Registered as a service so that keys queued on it are taken up when the runtime runs a
        // frame.
        rt.AddService(&input);
        AudioEngine::Get().ResetForTests();
        Templates::Register("AudioManager", BuildAudioManager);
        SceneManager::RegisterScene("Home", [](Scene&) {
            GameObject* t = GameObject::Create("Tutorial");
            t->AddComponent<Tutorial>();
        });
        SceneManager::LoadSceneNow("Home");
        // The bridge keeps its list of calls in static state, so it is emptied last, after the
        // scene has loaded. A share's first call is then at index 0.
        AndroidBridge::ClearCalls();
        AndroidBridge::SetShareHandler(nullptr);
    }
    void TearDown() override {
        // Handlers set by the tests capture locals by reference, and those are gone once the test
        // body returns.
        AndroidBridge::SetShareHandler(nullptr);
        Store::Install(nullptr);
        ResetGameStatics();
        Log::SetEchoToStderr(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(1.0 / 60);
    }
    // Looks the panel up by name in whichever scene is active, so after a reload it gives the new
    // panel and not the old one.
    GameObject* TutorialPanel() const { return SceneManager::activeScene()->Find("Tutorial"); }

    std::unique_ptr<SettingsStore> store;
    Runtime rt;
    InputSystem input;
};

TEST_F(HomeMenu, ShareRunsTheTenStepsAtTheEndOfTheFrame) {
    Home* home = GameObject::Create("Menu")->AddComponent<Home>();
    struct Shared {
        std::string subject, text, title;
        int times = 0;
    } shared;
    AndroidBridge::SetShareHandler([&](const std::string& s, const std::string& t, const std::string& title) {
        // The old count is read while the new value is being built, so times goes up by one with
        // each share although the whole struct is replaced.
        shared = {s, t, title, shared.times + 1};
    });
    home->ShareGame();
    EXPECT_TRUE(AndroidBridge::calls().empty()) << "nothing before the end of the frame";
    Frames(1);

    const auto& calls = AndroidBridge::calls();
    ASSERT_EQ(calls.size(), 12u);
    // The name of the created object is only known at run time, so it is read from the recording
    // and then expected as the target of the later calls.
    const std::string intent = calls[1].args.at(0);  // "new" names the object it made
    const std::string chooserTitle = "Share Via";
    const std::string listing = "https://play.google.com/store/apps/details?id=com.clearround.game";
    // Eleven of the twelve calls are compared whole and in order; the last is checked field by
    // field below, against the activity named in call 9.
    const std::vector<AndroidCall> expected = {
        {"class", "android.content.Intent", "", {}},
        {"new", "android.content.Intent", "", {intent}},
        {"getStatic", "android.content.Intent", "ACTION_SEND", {}},
        {"call", intent, "setAction", {"android.intent.action.SEND"}},
        {"call", intent, "setType", {"text/plain"}},
        {"getStatic", "android.content.Intent", "EXTRA_SUBJECT", {}},
        {"call", intent, "putExtra", {"android.intent.extra.SUBJECT", "Clear Round"}},
        {"getStatic", "android.content.Intent", "EXTRA_TEXT", {}},
        {"call", intent, "putExtra", {"android.intent.extra.TEXT", listing}},
        {"activity", "android.app.Activity", "", {calls[9].args.at(0)}},
        {"callStatic", "android.content.Intent", "createChooser", {intent, chooserTitle}},
    };
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(calls[i], expected[i]) << "call " << i;
    // Nothing here but the activity's own start of the chooser the previous step made.
    EXPECT_EQ(calls[11].kind, "call");
    EXPECT_EQ(calls[11].target, calls[9].args.at(0));
    EXPECT_EQ(calls[11].member, "startActivity");
    EXPECT_EQ(shared.times, 1);
    EXPECT_EQ(shared.subject, "Clear Round");
    EXPECT_EQ(shared.text, listing);
    EXPECT_EQ(shared.title, chooserTitle);
}

TEST_F(HomeMenu, TwoSharesRunTwoIndependentSequences) {
    Home* home = GameObject::Create("Menu")->AddComponent<Home>();
    int times = 0;
    AndroidBridge::SetShareHandler([&](const std::string&, const std::string&, const std::string&) { ++times; });
    home->ShareGame();
    // Asked for twice before the frame ends, so a second request must neither replace the first
    // nor be merged with it.
    home->ShareGame();
    Frames(1);
    EXPECT_EQ(times, 2);
}

TEST_F(HomeMenu, WithoutAShareSheetTheTextIsLogged) {
    // The capture must exist before the share runs. SetUp left the share handler null, which is
    // what sends the text to the log.
    LogCapture log;
    GameObject::Create("Menu")->AddComponent<Home>()->ShareGame();
    Frames(1);
    EXPECT_TRUE(log.Contains("details?id=com.clearround.game")) << "the headless share says what it would share";
}

TEST_F(HomeMenu, LinksOpenTheDeveloperPageAndThePrivacyPolicy) {
    std::vector<std::string> opened;
    // The opener takes the place of a real browser and records each address in order.
    Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
    Home* home = GameObject::Create("Menu")->AddComponent<Home>();
    home->MoreGames();
    home->PrivacyPolicy();
    // Removed before the first ASSERT, because a failing ASSERT returns from the test at once and
    // would leave an opener pointing at a dead local.
    Application::SetUrlOpener(nullptr);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "https://play.google.com/store/apps/developer?id=Clear%20Round%20Studio");
    EXPECT_EQ(opened[1], GameConfig::Get().privacyPolicyAddress);
}

TEST_F(HomeMenu, TheTutorialShowsUntilItHasBeenClosedOnceAcrossSceneLoads) {
    Frames(1);
    ASSERT_TRUE(TutorialPanel()->activeSelf()) << "first launch shows it";
    EXPECT_FALSE(store->HasKey(StoredKeys::kTutorial));
    // No frame runs before the next check, so hiding the panel has to write the key by itself.
    TutorialPanel()->SetActive(false);  // its closing control
    EXPECT_TRUE(store->HasKey(StoredKeys::kTutorial));

    // The reload makes a fresh panel over the same store. It starts shown and needs its first
    // frame to find the key and hide.
    SceneManager::LoadSceneNow("Home");
    Frames(1);
    EXPECT_FALSE(TutorialPanel()->activeSelf()) << "seen once: it hides itself on its first frame";
}

TEST_F(HomeMenu, LeavingTheSceneCountsAsSeen) {
    Frames(1);
    ASSERT_TRUE(TutorialPanel()->activeSelf());
    // The panel is still showing when its scene is replaced, and the key is checked before another
    // frame, so it must be written during the load.
    SceneManager::LoadSceneNow("Home");
    EXPECT_TRUE(store->HasKey(StoredKeys::kTutorial)) << "taken down with its scene";
    Frames(1);
    EXPECT_FALSE(TutorialPanel()->activeSelf());
}

TEST_F(HomeMenu, TheBackKeyEndsTheAppWhereAQuitComponentIs) {
    GameObject::Create("Quit")->AddComponent<Quit>();
    // Idle frames first, to show that the component alone does not end the app.
    Frames(2);
    EXPECT_FALSE(rt.quitRequested());
    // A queued key takes effect in the next frame, and quitting is only a flag on the runtime, so
    // the test process carries on.
    input.QueueKeyDown(KeyCode::Escape);
    Frames(1);
    EXPECT_TRUE(rt.quitRequested());
}

}  // namespace
