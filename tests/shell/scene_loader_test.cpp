// Changing scenes behind the loading screen.
#include "shell/scene_loader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/scenes.h"

namespace {

class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        SceneLoader::ResetStatics();
        AudioEngine::Get().ResetForTests();
        // The lambda copies the pointer, not the loop variable; it points to a string literal, so
        // it stays valid when the scene is built later.
        for (const char* name : {"Home", "PlayScene"}) {
            SceneManager::RegisterScene(name, [this, name](Scene&) {
                ++builds[name];
                GameObject::Create(std::string(name) + " root");
            });
        }
        // LoadScene needs this template for its loading screen; the component on it carries out
        // the switch on a later frame.
        Templates::Register("SceneLoader", [](Scene&) {
            GameObject* screen = GameObject::Create("SceneLoader");
            screen->AddComponent<SceneLoader>();
            return screen;
        });
        SceneManager::LoadSceneNow("Home");
        // Forgets the Home build made by this setup, so the counts in a test cover just its own
        // loads.
        builds.clear();
        rt.Frame(0.02);
    }
    void TearDown() override {
        // Time scale and audio pause are process-wide, and a test may leave them changed.
        Time::SetTimeScale(1.0f);
        AudioEngine::Get().ResetForTests();
        SceneLoader::ResetStatics();
        Log::SetEchoToStderr(true);
    }
    // Frames until the active scene is `name`, at most a few.
    bool FramesUntil(const std::string& name) {
        // Looks before running a frame, so a scene that is already active costs none; the check
        // after the loop covers the fifth frame.
        for (int i = 0; i < 5; ++i) {
            if (SceneManager::activeSceneName() == name) return true;
            rt.Frame(0.02);
        }
        return SceneManager::activeSceneName() == name;
    }
    Runtime rt;
    std::map<std::string, int> builds;
};

TEST_F(SceneLoaderTest, LiftsThePauseBeforeTheLoadingScreenShows) {
    Time::SetTimeScale(0.0f);
    AudioEngine::Get().SetPaused(true);
    SceneLoader::LoadScene("PlayScene");
    // No frame has run since LoadScene, so the call itself lifted the pause rather than leaving it
    // to the loading screen.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioEngine::Get().paused());
    EXPECT_EQ(SceneLoader::sceneToLoad, "PlayScene");
    EXPECT_NE(SceneManager::activeScene()->Find("SceneLoader"), nullptr);
    EXPECT_EQ(SceneManager::activeSceneName(), "Home");  // the switch comes on a later frame

    ASSERT_TRUE(FramesUntil("PlayScene"));
    EXPECT_EQ(SceneManager::activeScene()->Find("SceneLoader"), nullptr);  // went with the old scene
    EXPECT_NE(SceneManager::activeScene()->Find("PlayScene root"), nullptr);
}

TEST_F(SceneLoaderTest, TheTargetIsReadOnTheLoadingScreensFirstFrame) {
    // Both requests come before any frame. The second replaces the target, so Home is never built,
    // as its count of 0 shows.
    SceneLoader::LoadScene("Home");
    SceneLoader::LoadScene("PlayScene");
    ASSERT_TRUE(FramesUntil("PlayScene"));
    // Two more frames give a late switch from the first request the chance to show itself.
    rt.Frame(0.02);
    rt.Frame(0.02);
    EXPECT_EQ(SceneManager::activeSceneName(), "PlayScene");
    EXPECT_EQ(builds["Home"], 0);
    EXPECT_GE(builds["PlayScene"], 1);
}

TEST_F(SceneLoaderTest, RestartLoadsAFreshCopyAndKeepsOnlySurvivors) {
    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> oldRoot(SceneManager::activeScene()->Find("Home root"));
    GameObject* keeper = GameObject::Create("keeper");
    Object::DontDestroyOnLoad(keeper);
    Ref<GameObject> kept(keeper);

    EXPECT_EQ(SceneLoader::CurrentSceneName(), "Home");
    SceneLoader::LoadScene(SceneLoader::CurrentSceneName());
    // Waits for the old root to go, because the scene name is "Home" before and after the restart
    // and cannot mark the change.
    for (int i = 0; i < 5 && oldRoot; ++i) rt.Frame(0.02);

    EXPECT_FALSE(oldRoot);
    EXPECT_TRUE(kept);
    EXPECT_EQ(SceneLoader::CurrentSceneName(), "Home");
    EXPECT_NE(SceneManager::activeScene()->Find("Home root"), nullptr);
    EXPECT_EQ(builds["Home"], 1);
}

}  // namespace
