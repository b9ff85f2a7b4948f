// The start-up overlay and the fading picture.
#include <gtest/gtest.h>

#include <memory>

#include "online/gpgs_manager.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/gameservices.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/services/scripted_game_services.h"
#include "platform/ui_build.h"
#include "platform/ui_canvas.h"
#include "platform/ui_image.h"
#include "scenes/game_scenes.h"
#include "shell/splash.h"
#include "shell/splash_screen.h"

namespace {

// Steps a small runtime frame by frame and checks when the start-up overlay and the fading picture
// leave the scene. The fixture registers a Home scene whose builder makes a new overlay at every
// load, so loading Home twice gives a first and a later overlay. Sign-ins end up in the scripted
// services, where the tests count them. Moments are reached by counting frames of a fixed length,
// not by waiting in real time.
class SplashScreens : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        ResetGameStatics();
        GameServices::Install(&services);
        SceneManager::RegisterScene("Home", [this](Scene&) { MakeOverlay(); });
        AudioEngine::Get().ResetForTests();
    }
    void TearDown() override {
        // The installed services are a member of this fixture, so the pointer to them has to be
        // withdrawn before the fixture is destroyed.
        GameServices::Install(nullptr);
        ResetGameStatics();
        Log::SetEchoToStderr(true);
    }
    void MakeOverlay() {
        Canvas* canvas = UiBuild::Canvas("Overlay", {1280, 720}, 0.5f, 50);
        canvas->SetEnabled(false);  // the overlay turns its own canvas on
        Image* bar = UiBuild::Panel(canvas, "Bar", UiAnchors::Center(), {0, 0}, {600, 20});
        bar->fillMethod = FillMethod::Horizontal;
        overlay = canvas->gameObject()->AddComponent<SplashScreen>();
        overlay->progressBar = bar;
        overlay->signIn = &GPGSManager::SignIn;
        barImage = bar;
    }
    void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) rt.Frame(dt);
    }
    // Looked up by name on every call, because the overlay is removed during a test and a kept
    // pointer would outlive it.
    GameObject* OverlayObject() const { return SceneManager::activeScene()->Find("Overlay"); }

    ScriptedGameServices services;
    Runtime rt;
    Ref<SplashScreen> overlay;
    Ref<Image> barImage;
};

TEST_F(SplashScreens, TheFirstOverlayWaitsItsMinimumThenSignsInOnce) {
    // Both pauses are set before the load and checked before any frame runs, so only the creation
    // of the overlay can have lifted them.
    Time::SetTimeScale(0.0f);
    AudioEngine::Get().SetPaused(true);
    SceneManager::LoadSceneNow("Home");
    EXPECT_EQ(Time::timeScale(), 1.0f) << "the overlay lifts any pause as it is created";
    EXPECT_FALSE(AudioEngine::Get().paused());
    EXPECT_TRUE(OverlayObject()->GetComponent<Canvas>()->enabled());

    // The wait starts on the overlay's first frame, at 0.02 s.
    Frames(100);
    // The clock stands at 100 x 0.02 = 2.0 s, but just 1.98 s have passed since the overlay's
    // first frame, so it must still be up.
    ASSERT_TRUE(OverlayObject()->activeSelf());
    EXPECT_EQ(services.authenticateCalls(), 0);
    EXPECT_NEAR(barImage->fillAmount, 4.0f / 30.0f, 1e-4) << "the bar grows at twice the clock's pace";
    Frames(1);  // 2 s after its first frame
    EXPECT_FALSE(OverlayObject() && OverlayObject()->activeSelf()) << "closed after 2 s of game time";
    EXPECT_EQ(services.authenticateCalls(), 1);
    EXPECT_TRUE(SplashScreen::splashDone);
    EXPECT_EQ(OverlayObject(), nullptr) << "and removed at the end of that frame";
    Frames(100);
    EXPECT_EQ(services.authenticateCalls(), 1);
}

TEST_F(SplashScreens, LaterOverlaysCloseOnTheirFirstFrameAndSignInAgain) {
    SceneManager::LoadSceneNow("Home");
    Frames(120);
    ASSERT_EQ(services.authenticateCalls(), 1);
    services.SetAuthenticated(false);
    SceneManager::LoadSceneNow("Home");
    // The first overlay needed 101 frames to close; this one gets a single frame.
    Frames(1);
    EXPECT_FALSE(OverlayObject() && OverlayObject()->activeSelf());
    EXPECT_EQ(services.authenticateCalls(), 2);
}

TEST_F(SplashScreens, ThePictureFadesOverItsLastSecondAndGoes) {
    SceneManager::RegisterScene("Pictures", [](Scene&) {});
    SceneManager::LoadSceneNow("Pictures");
    GameObject* go = GameObject::Create("Title");
    auto* splash = go->AddComponent<Splash>();
    splash->splash = go->AddComponent<Image>();
    // Frame times that add up exactly in binary.
    Frames(8, 0.125);  // 1.0 s
    // Full until 1.0 s, then falling by 1 per second: 0.5 at 1.5 s and 0 at 2.0 s. Steps of 0.125
    // s carry no rounding error, which is why exact comparison works here.
    EXPECT_EQ(splash->splash->color.a, 1.0f);
    Frames(4, 0.125);
    EXPECT_EQ(splash->splash->color.a, 0.5f);
    Frames(4, 0.125);  // 2.0 s: exactly 0, not yet below
    EXPECT_EQ(splash->splash->color.a, 0.0f);
    EXPECT_TRUE(SceneManager::activeScene()->Find("Title"));
    // The 17th frame, at 2.125 s, takes the fade below 0, and that is what removes the object.
    Frames(1);
    EXPECT_EQ(SceneManager::activeScene()->Find("Title"), nullptr);
}

TEST_F(SplashScreens, APictureWithoutFadeGoesOnItsFirstFrame) {
    SceneManager::RegisterScene("Pictures", [](Scene&) {});
    SceneManager::LoadSceneNow("Pictures");
    GameObject* go = GameObject::Create("Title");
    auto* splash = go->AddComponent<Splash>();
    splash->splash = go->AddComponent<Image>();
    splash->fade = 0;
    Frames(1);
    EXPECT_EQ(SceneManager::activeScene()->Find("Title"), nullptr);
}

}  // namespace
