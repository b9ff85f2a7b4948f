// Opening the window where the driver cannot give the OpenGL the game needs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/sdl/window_fixture.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/sdl/game_window.h"

namespace {

TEST(GameWindowDeathTest, NamesTheOpenGLVersionItNeedsWhenTheDriverOffersLess) {
    // A fresh process, so that the driver reads the limit below when it first loads; the check
    // that GL can be had at all opens a window, so it runs in the parent only.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!::testing::internal::InDeathTestChild()) {
        REQUIRE_GL_WINDOW(window);
        (void)window;
    }
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("MESA_GL_VERSION_OVERRIDE", "3.0", 1);
            WindowSettings s;
            s.audio = false;
            s.hidden = true;
            std::string error;
            auto w = GameWindow::Open(s, error);
            std::fprintf(stderr, "%s\n", w ? "opened" : error.c_str());
            std::_Exit(w ? 0 : 3);
        },
        ::testing::ExitedWithCode(3), "needs OpenGL 3.3 \\(core profile\\)");
}

}  // namespace

namespace {
// Sound out: the audio device pulls the mix from the engine. SDL's "disk" driver writes what it is
// handed to a file, which shows what a sound card would have played. Runs in the child process.
[[noreturn]] void PlayApplauseToFile(const std::string& file) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    WindowSettings s;
    s.hidden = true;
    std::string error;
    auto w = GameWindow::Open(s, error);
    if (!w || !w->audioRunning()) std::_Exit(4);
    AudioSource source;
    source.clip = SynthesizeClip(SynthKind::Applause);
    source.Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    w.reset();  // closes the device, which flushes the file
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) std::_Exit(5);
    float sample = 0;
    long loud = 0;
    long total = 0;
    while (std::fread(&sample, sizeof sample, 1, f) == 1) {
        ++total;
        loud += std::fabs(sample) > 0.01f;
    }
    std::fclose(f);
    std::remove(file.c_str());
    std::fprintf(stderr, "%ld of %ld samples sound\n", loud, total);
    std::_Exit(loud > 1000 ? 0 : 6);
}

[[noreturn]] void OpenWithoutSound() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    WindowSettings s;
    s.hidden = true;
    std::string error;
    auto w = GameWindow::Open(s, error);
    if (!w) std::_Exit(4);
    int lines = 0;
    for (const auto& l : log.lines()) lines += l.text.find("plays on silently") != std::string::npos;
    std::fprintf(stderr, "silent lines %d, running %d\n", lines, w->audioRunning() ? 1 : 0);
    std::_Exit(lines == 1 && !w->audioRunning() ? 0 : 6);
}

TEST(GameWindowDeathTest, PlaysTheEngineMixThroughTheAudioDevice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!::testing::internal::InDeathTestChild()) {
        REQUIRE_GL_WINDOW(window);
        (void)window;
    }
    const std::string file = "/tmp/clearround-sound-" + std::to_string(getpid()) + ".raw";
    EXPECT_EXIT(PlayApplauseToFile(file), ::testing::ExitedWithCode(0), "samples sound");
}

TEST(GameWindowDeathTest, WithoutASoundDeviceTheGamePlaysOnSilentlyAndSaysSoOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!::testing::internal::InDeathTestChild()) {
        REQUIRE_GL_WINDOW(window);
        (void)window;
    }
    EXPECT_EXIT(OpenWithoutSound(), ::testing::ExitedWithCode(0), "silent lines 1, running 0");
}
}  // namespace

namespace {
TEST(GameWindowLinks, OnlyWebAndMailAddressesGoToTheSystem) {
    REQUIRE_GL_WINDOW(window);
    (void)window;
    // Addresses that are not web or mail pages, or that carry characters a shell would act on,
    // are refused before the system's opener ever sees them.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "https://example.org/a b",
                            "https://example.org/`reboot`"}) {
        SCOPED_TRACE(url);
        LogCapture log;
        Application::OpenURL(url);
        EXPECT_TRUE(log.Contains("not opening")) << url;
    }
}
}  // namespace
