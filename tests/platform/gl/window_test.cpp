// Opening the window where the driver cannot give the OpenGL the game needs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gl_fixture.h"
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
