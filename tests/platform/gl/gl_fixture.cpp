/*
 * Provides the GL tests with one hidden window for the whole process, and with the means to read,
 * measure and save what was drawn in it. Window tries SDL's offscreen driver first and falls back
 * to an Xvfb server that it starts itself. The first outcome is kept, be it a window or the reason
 * there is none.
 */
#include "gl_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace gl_test {
namespace {
// Zero means no server is running. StopXvfb relies on this, since kill with pid 0 would signal the
// test's own process group.
pid_t g_xvfb = 0;

void StopXvfb() {
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
        g_xvfb = 0;
    }
}

bool StartXvfb() {
    // A lock file marks a display number as taken, so parallel runs move on to the next one.
    for (int display = 91; display < 110; ++display) {
        const std::string number = std::to_string(display);
        if (std::filesystem::exists(std::filesystem::path("/tmp") / (".X" + number + "-lock"))) continue;
        std::string name(":");
        name += number;
        const pid_t pid = fork();
        if (pid == 0) {
            execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", nullptr);
            // Reached only if Xvfb could not be executed. _exit keeps the child from running the
            // exit handlers it inherited from the test process.
            _exit(127);
        }
        if (pid < 0) return false;
        // Waits up to 50 times 50 ms, 2.5 s in all, for the socket that shows the server is
        // accepting clients.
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

std::unique_ptr<GameWindow> Open(std::string& error) {
    WindowSettings s;
    s.width = 1280;
    s.height = 720;
    s.resizable = false;
    s.vsync = false;
    s.audio = false;
    return GameWindow::Open(s, error);
}
}  // namespace

GameWindow* Window(std::string& whyNot) {
    static std::unique_ptr<GameWindow> window;
    static std::string reason;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failure is not retried by every later test.
        tried = true;
        // SDL reads these variables when it starts, so they have to be set before the window is
        // opened.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string offscreenError;
        window = Open(offscreenError);
        if (!window) {
            std::string xError = "Xvfb could not be started";
            if (StartXvfb()) {
                setenv("SDL_VIDEODRIVER", "x11", 1);
                window = Open(xError);
            }
            if (!window) reason = "offscreen: " + offscreenError + "; X: " + xError;
        }
    }
    whyNot = reason;
    return window.get();
}

Color Picture::At(float x, float y) const {
    const int px = std::clamp(static_cast<int>(x), 0, width - 1);
    // Rows are stored from the top but y counts from the bottom: at height 720, y 0 is row 719.
    // Points outside the picture take the nearest edge pixel.
    const int py = std::clamp(height - 1 - static_cast<int>(y), 0, height - 1);
    const uint8_t* p = rgba.data() + (static_cast<size_t>(py) * width + px) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
}

Color Picture::MeanAround(Vector2 c, int radius) const {
    Color sum{0, 0, 0, 0};
    int n = 0;
    // A radius of 2 averages 5 by 5, or 25 samples.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            sum = sum + At(c.x + dx, c.y + dy);
            ++n;
        }
    return {sum.r / n, sum.g / n, sum.b / n, 1};
}

// Takes two passes: the mean colour first, then the share of pixels further from it than the
// tolerance.
double Picture::Variety(float tolerance) const {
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

Picture Capture(GlRenderer& renderer) {
    Picture p;
    renderer.ReadPixels(p.rgba, p.width, p.height);
    return p;
}

std::filesystem::path Keep(GlRenderer& renderer, const std::string& name) {
    const char* dir = std::getenv("CR_TEST_PICTURES");
    std::filesystem::path folder = dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path() / "clearround-pictures";
    std::filesystem::create_directories(folder);
    const auto file = folder / (name + ".png");
    std::string error;
    renderer.SaveScreenshot(file, error);
    return file;
}

}  // namespace gl_test
