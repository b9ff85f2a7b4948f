/*
 * Runs the game in a window from start-up to exit code. RunWindowed opens the window first,
 * because the game's set-up needs its drawable size and audio state, then ties the window's
 * renderer to the game's runtime and quality settings, loads the home scene and, if asked, the
 * ride. Its loop pumps events, advances the game one frame, then either saves the screenshot and
 * ends or presents the frame. On the way out it undoes the renderer's ties and checks for unsaved
 * progress.
 */
#include "app/windowed.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/human_rider.h"
#include "app/game_setup.h"
#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/gl/gl_renderer.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/sdl/game_window.h"
#include "scenes/scene_art.h"
#include "shell/scene_loader.h"
#include "shell/scene_names.h"

namespace {
// Seconds since this process was started, from the kernel's record of its start.
double SecondsSinceProcessStart() {
    // The second field of this line is the program's name in brackets, which may itself hold
    // spaces or brackets, so fields are counted from the last ')' instead of from the beginning.
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    std::ifstream up("/proc/uptime");
    double uptime = 0;
    up >> uptime;
    // -1 tells the caller that the start time could not be read.
    if (close == std::string::npos || uptime <= 0) return -1;
    // Skips the bracket and the space after it, so the first word read is field 3.
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    // After the name come the state (field 3) and then fields 4..; the start time is field 22.
    unsigned long long startTicks = 0;
    for (int f = 3; f <= 22 && rest >> field; ++f)
        if (f == 22) startTicks = std::stoull(field);
    // The start time is in clock ticks since boot: at 100 ticks a second, 250000 ticks is 2500 s,
    // and an uptime of 2503 s gives an age of 3 s.
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return uptime - static_cast<double>(startTicks) / ticks;
}

bool InScene(const char* name) { return SceneManager::activeSceneName() == name; }

// Frame times of a run, summarised at its end when CLEARROUND_FRAME_STATS is set (the figures
// script reads the line).
struct FrameLog {
    std::vector<double> frame, game, draw;  // milliseconds
    std::vector<double> calls, meshes;
    double firstFrameMs = -1;

    // Nearest-rank percentile. It sorts its own copy, so the log keeps its order. With five values
    // and p 0.5 the index is 0.5 * 4 + 0.5 = 2.5, cut to 2, the middle one.
    static double Percentile(std::vector<double> v, double p) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
        return v[i];
    }
    void Print() const {
        // Linux gives ru_maxrss in kilobytes, hence the division by 1024 for MB.
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        std::printf(
            "frame stats: frames %zu | frame median %.2f ms, p99 %.2f ms | game+physics median %.2f ms, p99 %.2f ms"
            " | draw submit median %.2f ms, %.0f draw calls, %.0f meshes | first frame %.0f ms after start | peak RSS %.1f MB | cores %ld\n",
            frame.size(), Percentile(frame, 0.5), Percentile(frame, 0.99), Percentile(game, 0.5), Percentile(game, 0.99),
            Percentile(draw, 0.5), Percentile(calls, 0.5), Percentile(meshes, 0.5), firstFrameMs, static_cast<double>(use.ru_maxrss) / 1024.0, sysconf(_SC_NPROCESSORS_ONLN));
    }
};
}  // namespace

bool DisplayAvailable() {
    // A driver named in SDL_VIDEODRIVER decides alone: "dummy" means no, another name such as
    // "offscreen" means yes even without a display. Only when it is unset or empty do the X11 and
    // Wayland variables count, and an empty one counts as unset.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return std::string(driver) != "dummy";
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

int RunWindowed(const Options& options) {
    const bool capture = options.screenshot.has_value();

    WindowSettings ws;
    ws.title = "Clear Round";
    // A capture run draws to a hidden window and does not wait for the screen's refresh.
    ws.hidden = capture;
    ws.vsync = !capture;
    std::string error;
    auto window = GameWindow::Open(ws, error);
    if (!window) {
        std::fprintf(stderr, "clearround: %s\n", error.c_str());
        return kExitFailed;
    }

    GameSetup::Settings gs;
    gs.dataDir = options.dataDir;
    gs.webRequests = !options.offline;
    // The folder given in the options comes first, then the environment variable; the preferred
    // folder is filled in only when neither is there.
    if (!gs.dataDir && !std::getenv("CLEARROUND_DATA_DIR"))
        if (auto pref = GameWindow::PreferredDataFolder()) gs.dataDir = pref->string();
    gs.screenWidth = window->drawableWidth();
    gs.screenHeight = window->drawableHeight();
    gs.soundDevice = window->audioRunning();
    GameSetup::Fault fault{};
    auto game = GameSetup::Create(gs, error, &fault);
    if (!game) {
        std::fprintf(stderr, "clearround: %s\n", error.c_str());
        // A folder in use has its own exit code, so a caller can tell it from bad data.
        return fault == GameSetup::Fault::FolderInUse ? kExitFolderInUse : kExitBadData;
    }

    // A fixed level for benchmarks and comparisons, ahead of what the settings store holds.
    if (const char* q = std::getenv("CLEARROUND_QUALITY"); q && *q) QualitySettings::SetQualityLevel(std::atoi(q));
    GlRenderer& renderer = window->renderer();
    SceneArt::Install(game->runtime, &game->data().stable);
    // The listener below is not set yet, so the level in force now has to be handed to the
    // renderer directly.
    renderer.ApplyQuality(QualitySettings::GetQualityLevel());
    // The listener holds a reference to the window's renderer, so it is cleared after the loop,
    // before the window goes.
    QualitySettings::SetListener([&renderer](int level, bool) {
        renderer.ApplyQuality(level);
        SceneArt::ApplyQuality(level);
    });
    game->runtime.AddService(&renderer);
    // Switching away from a ride pauses it, as a phone does when a call comes in.
    window->SetFocusLostCallback([] {
        // Does nothing outside the ride scene or once the ride is over; with no game manager the
        // ride counts as still going.
        if (GameUI* ui = GameUI::instance; ui && InScene(scene_names::kPlay))
            if (!GameManager::instance || !GameManager::instance->isGameOver) ui->PauseGame();
    });

    // Chosen before a scene loads, since the ride sets its course up from these two numbers.
    if (options.chapter) GameManager::ChapterNo = *options.chapter;
    if (options.level) GameManager::LevelNo = *options.level;
    SceneManager::LoadSceneNow(scene_names::kHome);
    const bool rideAtOnce = options.autopilot || options.level.has_value();
    // The ride is requested on top of the home scene, so a direct start also passes through home.
    if (rideAtOnce) SceneLoader::LoadScene(scene_names::kPlay);

    bool firstFrame = true;
    bool pilotPlaced = false;
    long long frame = 0;
    double last = GameWindow::Seconds();
    // -1 stands for no frame limit.
    const long long frames = options.frames.value_or(-1);
    int exitCode = 0;
    const bool logFrames = std::getenv("CLEARROUND_FRAME_STATS") != nullptr;
    FrameLog log;
    double frameStart = GameWindow::Seconds();
    while (!game->runtime.quitRequested()) {
        if (!window->PumpEvents(game->input)) break;
        const double now = GameWindow::Seconds();
        // Screenshots step exactly, so that frame N shows the same moment on every machine.
        const double dt = capture ? 1.0 / 60.0 : now - last;
        last = now;
        // Set before the frame is drawn, so a resized window is drawn at its new size at once.
        renderer.SetDrawableSize(window->drawableWidth(), window->drawableHeight());
        const double before = GameWindow::Seconds();
        game->Frame(dt);
        const double frameCall = GameWindow::Seconds() - before;
        ++frame;
        if (firstFrame) {
            firstFrame = false;
            const double s = SecondsSinceProcessStart();
            log.firstFrameMs = s * 1000.0;
            if (s >= 0) Log::Info("First frame drawn " + std::to_string(static_cast<int>(s * 1000)) + " ms after start");
        }
        // The pilot can only be placed once the ride scene is active, which may take several
        // frames. The flag keeps it to one pilot per run.
        if (options.autopilot && !pilotPlaced && InScene(scene_names::kPlay)) {
            if (options.human) {
                GameObject::Create("HumanRider")->AddComponent<HumanRider>()->seed =
                    static_cast<uint32_t>(options.seed.value_or(1));
            } else {
                GameObject::Create("Autopilot")->AddComponent<Autopilot>();
            }
            pilotPlaced = true;
        }
        // Taken before Present, while the frame just drawn is still the current one.
        if (capture && frame == frames) {
            if (!renderer.SaveScreenshot(*options.screenshot, error)) {
                std::fprintf(stderr, "clearround: %s\n", error.c_str());
                exitCode = kExitFailed;
            }
            break;
        }
        window->Present();
        if (logFrames) {
            const double end = GameWindow::Seconds();
            // Frames of the ride only: loading frames and scene switches are not what is measured.
            if (InScene(scene_names::kPlay) && frame > 2) {
                // Measured from the end of one Present to the end of the next, so a wait for the
                // screen's refresh is included.
                log.frame.push_back((end - frameStart) * 1000.0);
                log.draw.push_back(renderer.stats().drawSeconds * 1000.0);
                log.calls.push_back(renderer.stats().drawCalls);
                log.meshes.push_back(renderer.stats().meshesDrawn);
                // The renderer's share is taken out of the Frame call, which leaves game and
                // physics.
                log.game.push_back((frameCall - renderer.stats().drawSeconds) * 1000.0);
            }
            // Moved on for unlogged frames too; otherwise the first logged frame would carry all
            // the loading time before it.
            frameStart = end;
        }
        // Without a screenshot, a positive frame count just ends the run after that many frames.
        if (!capture && frames > 0 && frame >= frames) break;
    }
    if (logFrames) log.Print();
    QualitySettings::SetListener(nullptr);
    game->runtime.RemoveService(&renderer);
    if (game->store().HasUnsavedChanges()) {
        std::fprintf(stderr, "clearround: progress was not saved: %s\n", game->store().unsavedReason().c_str());
        // An earlier failure keeps its own exit code.
        if (exitCode == kExitOk) exitCode = kExitNotSaved;
    }
    return exitCode;
}
