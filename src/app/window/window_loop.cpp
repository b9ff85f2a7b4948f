/*
 * Runs frames until something ends them and turns the outcome into an exit code. Each pass takes
 * input first, then times the game's frame alone, lets the autopilot place its rider, and either
 * saves the due picture and leaves or presents the frame. Only a failed screenshot changes the
 * exit code from kExitOk.
 */
#include "app/window/window_loop.h"

#include <cstdio>
#include <string>

#include "app/game_setup.h"
#include "app/window/autopilot_placement.h"
#include "app/window/frame_screenshot.h"
#include "app/window/frame_statistics.h"
#include "common/scene_names.h"
#include "platform/gl/gl_renderer.h"
#include "platform/scenes.h"
#include "platform/sdl/game_window.h"

int RunWindowLoop(GameWindow& window, GlRenderer& renderer, GameSetup& game, const Options& options) {
    const long long frames = options.frames.value_or(-1);
    const FrameScreenshot screenshot(options.screenshot, frames);
    AutopilotPlacement pilot(options.autopilot, options.human, static_cast<uint32_t>(options.seed.value_or(1)));
    const bool logFrames = FrameStatistics::Wanted();
    const std::string measuredScene = FrameStatistics::MeasuredScene();
    FrameStatistics statistics;

    int exitCode = kExitOk;
    long long frame = 0;
    double last = GameWindow::Seconds();
    statistics.Begin(last);
    while (!game.runtime.quitRequested()) {
        if (!window.PumpEvents(game.input)) break;
        const double now = GameWindow::Seconds();
        const double dt = screenshot.wanted() ? 1.0 / 60.0 : now - last;
        last = now;
        renderer.SetDrawableSize(window.drawableWidth(), window.drawableHeight());
        const double before = GameWindow::Seconds();
        game.Frame(dt);
        const double frameCall = GameWindow::Seconds() - before;
        if (++frame == 1) statistics.FirstFrameDrawn();
        pilot.AfterFrame();
        // The due frame ends the loop here, so it is neither presented nor counted in the
        // statistics.
        if (screenshot.dueAt(frame)) {
            std::string error;
            if (!screenshot.Save(renderer, error)) {
                std::fprintf(stderr, "clearround: %s\n", error.c_str());
                exitCode = kExitFailed;
            }
            break;
        }
        window.Present();
        // The clock is read after Present, so the frame time includes showing it, while frameCall
        // does not.
        if (logFrames)
            statistics.FrameShown(GameWindow::Seconds(), SceneManager::activeSceneName() == measuredScene && frame > 2,
                                  frameCall, renderer.stats());
        // Without a frame count, frames is -1 and sets no limit; 0 sets none either.
        if (!screenshot.wanted() && frames > 0 && frame >= frames) break;
    }
    if (logFrames) statistics.Print();
    return exitCode;
}
