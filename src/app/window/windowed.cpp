#include "app/window/windowed.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/first_scene.h"
#include "app/game_setup.h"
#include "app/level_lock.h"
#include "app/share_notice.h"
#include "app/window/window_loop.h"
#include "common/level_progress.h"
#include "common/scene_names.h"
#include "common/stored_keys.h"
#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "platform/android.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/gl/gl_renderer.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/sdl/game_window.h"
#include "platform/store.h"
#include "scenes/scene_art.h"
#include "shell/scene_loader.h"

namespace {
bool InScene(const char* name) { return SceneManager::activeSceneName() == name; }
}  // namespace

bool DisplayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return std::string(driver) != "dummy";
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

int RunWindowed(const Options& options) {
    const bool capture = options.screenshot.has_value();

    // The window and the renderer on its context are made here and meet only in the loop. The font
    // atlas bakes and the built-in sounds are synthesised in the background while the window and
    // its context open.
    GlRenderer::PrepareAhead();
    PrepareClipsAhead();
    WindowSettings ws;
    ws.title = "Clear Round";
    ws.hidden = capture;
    ws.vsync = !capture;
    std::string error;
    auto window = GameWindow::Open(ws, error);
    if (!window) {
        std::fprintf(stderr, "clearround: %s\n", error.c_str());
        return kExitFailed;
    }
    auto renderer = GlRenderer::Create(error);
    if (!renderer) {
        std::fprintf(stderr, "clearround: the renderer could not start: %s\n", error.c_str());
        return kExitFailed;
    }
    renderer->ApplyQuality(QualitySettings::GetQualityLevel());
    renderer->SetDrawableSize(window->drawableWidth(), window->drawableHeight());
    Log::Info("OpenGL: " + renderer->description());

    GameSetup::Settings gs;
    gs.dataDir = options.dataDir;
    gs.webRequests = !options.offline;
    if (!gs.dataDir && !std::getenv("CLEARROUND_DATA_DIR"))
        if (auto pref = GameWindow::PreferredDataFolder()) gs.dataDir = pref->string();
    gs.screenWidth = window->drawableWidth();
    gs.screenHeight = window->drawableHeight();
    gs.soundDevice = window->audioRunning();
    GameSetup::Fault fault{};
    auto game = GameSetup::Create(gs, error, &fault);
    if (!game) {
        std::fprintf(stderr, "clearround: %s\n", error.c_str());
        return fault == GameSetup::Fault::FolderInUse ? kExitFolderInUse : kExitBadData;
    }

    // A fixed level for benchmarks and comparisons, chosen as the settings screen would choose it:
    // stored too, or the settings panel's first frame would switch back to the stored level.
    if (const char* q = std::getenv("CLEARROUND_QUALITY"); q && *q) {
        QualitySettings::SetQualityLevel(std::atoi(q));
        Store::SetInt(StoredKeys::kQualityLevel, std::atoi(q));
        Store::Save();
    }
    SceneArt& art = game->DressScenes();
    renderer->ApplyQuality(QualitySettings::GetQualityLevel());
    QualitySettings::SetListener([r = renderer.get(), a = &art](int level, bool) {
        r->ApplyQuality(level);
        a->ApplyQuality(level);
    });
    game->runtime.AddService(renderer.get());
    // Switching away from a ride pauses it, as a phone does when a call comes in.
    window->SetFocusLostCallback([] {
        if (GameUI* ui = GameUI::instance; ui && InScene(scene_names::kPlay))
            if (!GameManager::instance || !GameManager::instance->isGameOver) ui->PauseGame();
    });

    // The phone's share sheet, as the desktop has it.
    AndroidBridge::SetShareHandler([w = window.get()](const std::string&, const std::string& text, const std::string&) {
        if (w->SetClipboardText(text)) ShareNotice::Show("Link copied");
    });
    struct Unhook {
        ~Unhook() { AndroidBridge::SetShareHandler(nullptr); }
    } unhook;

    const bool chosen = options.chapter || options.level;
    const int chapter = options.chapter.value_or(1);
    const int level = options.level.value_or(1);
    // The command line opens no more than the menu does.
    if (chosen && !LevelProgress::IsOpen(chapter, level)) {
        std::fputs(LockedLevelText(chapter, level).c_str(), stdout);
        QualitySettings::SetListener(nullptr);
        game->runtime.RemoveService(renderer.get());
        return kExitBadArguments;
    }
    OpenFirstScene(options);

    int exitCode = RunWindowLoop(*window, *renderer, *game, options);
    QualitySettings::SetListener(nullptr);
    game->runtime.RemoveService(renderer.get());
    if (game->store().HasUnsavedChanges()) {
        std::fprintf(stderr, "clearround: progress was not saved: %s\n", game->store().unsavedReason().c_str());
        if (exitCode == kExitOk) exitCode = kExitNotSaved;
    }
    // The game goes first, then the renderer, then the window that holds its GL context.
    game.reset();
    renderer.reset();
    return exitCode;
}
