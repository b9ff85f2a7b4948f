/*
 * Opens an SDL window with an OpenGL context and, once a frame, turns what SDL reports into
 * InputSystem state. Open works in a fixed order: video, context attributes, window, context, then
 * sound, the address opener and the pad. Until the context exists, a failure returns null and
 * destroying the half-built object releases what was made. PumpEvents drains the event queue
 * through the devices first and then polls sticks, tilt and sizes, so a pad plugged in during a
 * frame already counts in it. The sizes kept in metrics serve both the pointer handling and the
 * drawable size getters.
 */
#include "platform/sdl/game_window.h"

#include <SDL.h>

#include <algorithm>
#include <string_view>

#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/sdl/sdl_audio_out.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_pointers.h"
#include "platform/sdl/sdl_window_metrics.h"

#ifdef __EMSCRIPTEN__
#include "platform/emscripten/browser_tilt.h"
#endif

namespace {
// Addresses the game opens are its store, privacy and mail pages: only web and mail addresses go to
// the system's opener, never a file or a program.
bool OpensSafely(const std::string& url) {
    // The scheme must stand at the very start and in lower case. A blank, line break or quote
    // anywhere refuses the whole address, so "mailto:a b" gives false.
    for (const char* scheme : {"https://", "http://", "mailto:"})
        if (url.rfind(scheme, 0) == 0) return url.find_first_of(" \n\r\t\"'`") == std::string::npos;
    return false;
}
}  // namespace

// The window itself; each device its own (keyboard, mouse and fingers, game controller, sound).
struct GameWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SdlAudioOut audio;
    SdlGamepad pad;
    SdlKeyboard keyboard;
    SdlPointers pointers;
    std::function<void()> focusLost;
    // Drawable size in pixels next to window size in window units; on a high-DPI display the two
    // differ, and the pointers get both.
    SdlWindowMetrics metrics;

    // Member destructors run only after this body, hence after SDL_Quit, so sound and pad are
    // closed by hand first. The context goes before the window it was made on.
    ~Impl() {
        audio.Close();
        pad.Close();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // Pass null where no InputSystem is at hand, as in Open and ToggleFullscreen; the size then
    // goes straight to Screen.
    void UpdateSize(InputSystem* input) {
        SDL_GL_GetDrawableSize(window, &metrics.width, &metrics.height);
        SDL_GetWindowSize(window, &metrics.winW, &metrics.winH);
        if (input)
            input->SetScreenSize(metrics.width, metrics.height);
        else
            Screen::SetSize(metrics.width, metrics.height);
    }
    void WindowEvent(const SDL_WindowEvent& e, InputSystem& input) {
        if (e.event == SDL_WINDOWEVENT_FOCUS_LOST && focusLost) focusLost();
        if (e.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.event == SDL_WINDOWEVENT_RESIZED) UpdateSize(&input);
    }
    // Sources are tried in order and the first with a reading wins. This runs every frame, so a
    // sensor that stops answering gives way to the next at once.
    void FeedTilt(InputSystem& input) {
        if (pad.FeedTilt(input)) return;
#ifdef __EMSCRIPTEN__
        // In the browser the page's device orientation is the phone's sensor.
        if (BrowserTilt::Feed(input)) return;
#endif
        // No tilt sensor here: the input system lets the stick (through the axis) or the keys stand in.
        input.SetTiltSensor(false);
    }
    void FollowScreenSleep() {
        // The ride keeps the screen awake; the menus let it sleep as the system likes.
        const bool awake = Screen::sleepTimeout() == Screen::NeverSleep;
        // SDL is called only when the wish and the present state differ: wanting the screen awake
        // while the saver is still enabled compares true with false, and disables it.
        if (awake != (SDL_IsScreenSaverEnabled() == SDL_FALSE)) {
            if (awake)
                SDL_DisableScreenSaver();
            else
                SDL_EnableScreenSaver();
        }
    }
};

GameWindow::GameWindow() : impl_(std::make_unique<Impl>()) {}
// The opener is shared by the whole application and calls SDL, so it is cleared here, before impl_
// is destroyed and shuts SDL down.
GameWindow::~GameWindow() { Application::SetUrlOpener(nullptr); }

WindowSize FitWindowToUsableArea(WindowSize wanted, WindowSize usable, WindowSize frame) {
    constexpr WindowSize kSmallest{320, 240};
    // Shrinks to the room but not below the smallest side, unless less was asked for. With
    // smallest 320: want 1280, room 1024 gives 1024; room 200 gives 320; want 300, room 200 stays
    // 300.
    auto side = [](int want, int room, int smallest) {
        return std::max(std::min(want, room), std::min(want, smallest));
    };
    return {side(wanted.width, usable.width - frame.width, kSmallest.width),
            side(wanted.height, usable.height - frame.height, kSmallest.height)};
}

std::unique_ptr<GameWindow> GameWindow::Open(const WindowSettings& settings, std::string& error) {
    // Keeps SDL from making mouse events out of touches and touches out of the mouse; otherwise
    // one press would arrive twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display could be opened: ") + SDL_GetError();
        return nullptr;
    }
    // From here on, each early return destroys w, and Impl's destructor frees whatever has been
    // opened. The constructor is private, so make_unique cannot be used.
    std::unique_ptr<GameWindow> w(new GameWindow());
    Impl& m = *w->impl_;
#ifdef __EMSCRIPTEN__
    // In the browser: WebGL2, which is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    // SDL reads the context attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene draws into its own target
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (settings.hidden) flags |= SDL_WINDOW_HIDDEN;
    // A window larger than the screen's usable area (a small laptop, a phone-sized display) opens
    // fitted to it, so that nothing of the game is cut off; the frame is known once it is open. The
    // offscreen driver (screenshots and tests without a display) has no screen to fit.
    WindowSize size{settings.width, settings.height};
    SDL_Rect usable{};
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool onScreen = !(driver && std::string_view(driver) == "offscreen");
    const bool fits = onScreen && !settings.fullscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
                      usable.w > 0 && usable.h > 0;
    // First fit, with a zero frame because the borders are not known yet. If they cannot be read
    // later, this size stands.
    if (fits) size = FitWindowToUsableArea(size, {usable.w, usable.h}, {});
    m.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                size.height, flags);
    if (m.window && fits) {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(m.window, &top, &left, &bottom, &right) == 0) {
            // Starts again from the size asked for, not from the first fit. With 720 wanted, 728
            // usable and 30 of borders, the first fit keeps 720 and this one gives 698.
            const WindowSize framed = FitWindowToUsableArea({settings.width, settings.height}, {usable.w, usable.h},
                                                            {left + right, top + bottom});
            if (!(framed == size)) {
                SDL_SetWindowSize(m.window, framed.width, framed.height);
                // Changing the size leaves the top left corner in place, so the window is centred
                // again.
                SDL_SetWindowPosition(m.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            }
        }
    }
    if (!m.window) {
        error = std::string("the window could not be opened: ") + SDL_GetError();
        return nullptr;
    }
    // The same limit as kSmallest above; the two should change together.
    SDL_SetWindowMinimumSize(m.window, 320, 240);
    m.context = SDL_GL_CreateContext(m.window);
    if (!m.context) {
        error = std::string("Clear Round needs OpenGL 3.3 (core profile), which this system's graphics driver "
                            "does not offer: ") +
                SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(m.window, m.context);
    // Adaptive vsync (-1) lets a late frame show at once instead of waiting for the next refresh.
    // Drivers may refuse it, and then plain vsync is used.
    if (settings.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!settings.vsync) SDL_GL_SetSwapInterval(0);
    // Fills the metrics now, so the drawable size is right before the first PumpEvents.
    m.UpdateSize(nullptr);

    if (settings.audio) m.audio.Open();
    // Captures nothing, so the stored function holds no pointer to this window.
    Application::SetUrlOpener([](const std::string& url) {
        if (!OpensSafely(url)) {
            Log::Error("ERROR: not opening " + url + " (only web and mail addresses are opened)");
            return;
        }
        if (SDL_OpenURL(url.c_str()) != 0) Log::Error("ERROR: could not open " + url + ": " + SDL_GetError());
    });
    m.pad.OpenAttached();
    m.keyboard.StopTextInput();
    return w;
}

bool GameWindow::PumpEvents(InputSystem& input) {
    Impl& m = *impl_;
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            // The loop goes on, so the remaining events are still handled. The result is not
            // remembered: a later call returns true again, so the caller must act on false at
            // once.
            open = false;
        } else if (e.type == SDL_WINDOWEVENT) {
            m.WindowEvent(e.window, input);
        } else {
            // Ignoring repeats keeps a held F11 from flipping back and forth. The event still goes
            // on to the keyboard below.
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
            // The first device to return true takes the event, and those after it do not see it.
            if (!m.keyboard.Handle(e, input) && !m.pointers.Handle(e, m.metrics, input)) m.pad.Handle(e, input);
        }
    }
    // A minimised window draws nothing anyone sees, and vsync no longer paces it: idle instead.
    if (SDL_GetWindowFlags(m.window) & SDL_WINDOW_MINIMIZED) SDL_Delay(30);
    m.pad.FeedSticks(input);
    m.FeedTilt(input);
    m.keyboard.FollowTextField();
    m.FollowScreenSleep();
    // Runs even without a size event, and hands the InputSystem the size that ToggleFullscreen
    // gave only to Screen.
    m.UpdateSize(&input);
    return open;
}

void GameWindow::Present() { SDL_GL_SwapWindow(impl_->window); }

void GameWindow::ToggleFullscreen() {
    // The desktop fullscreen flag contains the plain fullscreen bit, so this is true for either
    // kind.
    const bool full = (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(impl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    impl_->UpdateSize(nullptr);
}

int GameWindow::drawableWidth() const { return impl_->metrics.width; }
int GameWindow::drawableHeight() const { return impl_->metrics.height; }
bool GameWindow::audioRunning() const { return impl_->audio.running(); }
// Holds one callback; a new one replaces it and an empty one turns it off. It runs inside
// PumpEvents.
void GameWindow::SetFocusLostCallback(std::function<void()> callback) { impl_->focusLost = std::move(callback); }

bool GameWindow::SetClipboardText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    Log::Error(std::string("ERROR: the clipboard cannot be set: ") + SDL_GetError());
    return false;
}

std::optional<std::filesystem::path> GameWindow::PreferredDataFolder() {
    // SDL creates the folder if needed and hands over the string, which is copied into the path
    // before SDL_free.
    char* p = SDL_GetPrefPath("ClearRound", "clearround");
    if (!p) return std::nullopt;
    std::filesystem::path path(p);
    SDL_free(p);
    return path;
}

double GameWindow::Seconds() {
    // Set on the first call, which therefore returns about zero. Subtracting as integers before
    // the conversion keeps the precision of large counter values.
    static const Uint64 start = SDL_GetPerformanceCounter();
    return static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
}
