#pragma once
// A real OpenGL context for picture tests: SDL's offscreen driver (an EGL pbuffer on Mesa), else an
// Xvfb server started for this process. Tests skip, saying why, only when neither gives GL.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/gl_renderer.h"
#include "platform/math.h"
#include "platform/sdl/game_window.h"

namespace gl_test {


struct Picture {
    std::vector<uint8_t> rgba;  // rows from the top
    int width = 0, height = 0;

    // At a point in screen coordinates (origin bottom-left, as the UI model's rects).
    Color At(float x, float y) const;
    Color At(Vector2 p) const { return At(p.x, p.y); }
    // Mean colour of a box around a point, in screen coordinates.
    Color MeanAround(Vector2 p, int radius) const;
    // Share of pixels differing from the mean by more than `tolerance` in some channel: 0 for a
    // blank picture.
    double Variety(float tolerance = 0.08f) const;
};


inline float Distance(Color a, Color b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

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

inline Color Picture::At(float x, float y) const {
    const int px = std::clamp(static_cast<int>(x), 0, width - 1);
    const int py = std::clamp(height - 1 - static_cast<int>(y), 0, height - 1);
    const uint8_t* p = rgba.data() + (static_cast<size_t>(py) * width + px) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
}

inline Color Picture::MeanAround(Vector2 c, int radius) const {
    Color sum{0, 0, 0, 0};
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            sum = sum + At(c.x + dx, c.y + dy);
            ++n;
        }
    return {sum.r / n, sum.g / n, sum.b / n, 1};
}

inline double Picture::Variety(float tolerance) const {
    Color mean{0, 0, 0, 0};
    const size_t n = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < n; ++i)
        mean = mean + Color{rgba[i * 4] / 255.0f, rgba[i * 4 + 1] / 255.0f, rgba[i * 4 + 2] / 255.0f, 0};
    mean = {mean.r / n, mean.g / n, mean.b / n, 1};
    size_t differing = 0;
    for (size_t i = 0; i < n; ++i)
        if (Distance({rgba[i * 4] / 255.0f, rgba[i * 4 + 1] / 255.0f, rgba[i * 4 + 2] / 255.0f, 1}, mean) > tolerance)
            ++differing;
    return static_cast<double>(differing) / static_cast<double>(n);
}

inline Picture Capture(GlRenderer& renderer) {
    Picture p;
    renderer.ReadPixels(p.rgba, p.width, p.height);
    return p;
}

inline std::filesystem::path Keep(GlRenderer& renderer, const std::string& name) {
    const char* dir = std::getenv("CR_TEST_PICTURES");
    std::filesystem::path folder = dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path() / "clearround-pictures";
    std::filesystem::create_directories(folder);
    const auto file = folder / (name + ".png");
    std::string error;
    renderer.SaveScreenshot(file, error);
    return file;
}


}  // namespace gl_test

#define REQUIRE_GL_WINDOW(var)                                   \
    std::string why_no_gl;                                       \
    GameWindow* var = gl_test::Window(why_no_gl);                \
    if (!var) GTEST_SKIP() << "no OpenGL to be had: " << why_no_gl
