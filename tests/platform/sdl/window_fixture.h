#pragma once
// A real window with an OpenGL context for window and picture tests: SDL's offscreen driver (an
// EGL pbuffer on Mesa), else an Xvfb server started for this process. Tests skip, saying why, only
// when neither gives GL.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/sdl/game_window.h"

namespace gl_test {

namespace detail {
inline pid_t g_xvfb = 0;

inline void StopXvfb() {
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
        g_xvfb = 0;
    }
}

inline bool StartXvfb() {
    for (int display = 91; display < 110; ++display) {
        const std::string number = std::to_string(display);
        if (std::filesystem::exists(std::filesystem::path("/tmp") / (".X" + number + "-lock"))) continue;
        std::string name(":");
        name += number;
        const pid_t pid = fork();
        if (pid == 0) {
            execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        if (pid < 0) return false;
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (std::filesystem::exists(std::filesystem::path("/tmp/.X11-unix") / ("X" + number))) {
                g_xvfb = pid;
                setenv("DISPLAY", name.c_str(), 1);
                std::atexit(StopXvfb);
                return true;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) break;  // it died: try the next display
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return false;
}

inline std::unique_ptr<GameWindow> Open(std::string& error) {
    WindowSettings s;
    s.width = 1280;
    s.height = 720;
    s.resizable = false;
    s.vsync = false;
    s.audio = false;
    return GameWindow::Open(s, error);
}
}  // namespace

inline GameWindow* Window(std::string& whyNot) {
    // Kept to the end of the process on purpose: closing it unloads the GL driver, whose own
    // allocations would then show up as leaks of an unknown module under the sanitizers.
    static GameWindow* window = nullptr;
    static std::string reason;
    static bool tried = false;
    if (!tried) {
        tried = true;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string offscreenError;
        window = detail::Open(offscreenError).release();
        if (!window) {
            std::string xError = "Xvfb could not be started";
            if (detail::StartXvfb()) {
                setenv("SDL_VIDEODRIVER", "x11", 1);
                window = detail::Open(xError).release();
            }
            if (!window) reason = "offscreen: " + offscreenError + "; X: " + xError;
        }
    }
    whyNot = reason;
    return window;
}

}  // namespace gl_test

#define REQUIRE_GL_WINDOW(var)                                   \
    std::string why_no_gl;                                       \
    GameWindow* var = gl_test::Window(why_no_gl);                \
    if (!var) GTEST_SKIP() << "no OpenGL to be had: " << why_no_gl
