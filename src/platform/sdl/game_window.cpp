#include "platform/sdl/game_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/audio.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui_event_system.h"
#include "platform/ui_input_field.h"

#ifdef __EMSCRIPTEN__
#include "platform/emscripten/browser_tilt.h"
#endif

namespace {
KeyCode MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_a: return KeyCode::A;
        case SDLK_d: return KeyCode::D;
        case SDLK_e: return KeyCode::E;
        case SDLK_f: return KeyCode::F;
        case SDLK_j: return KeyCode::J;
        case SDLK_p: return KeyCode::P;
        case SDLK_q: return KeyCode::Q;
        case SDLK_r: return KeyCode::R;
        case SDLK_s: return KeyCode::S;
        case SDLK_w: return KeyCode::W;
        case SDLK_x: return KeyCode::X;
        case SDLK_z: return KeyCode::Z;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_F11: return KeyCode::F11;
        case SDLK_F12: return KeyCode::F12;
        default: return KeyCode::None;
    }
}

constexpr float kStickDeadZone = 0.18f;

float StickValue(Sint16 raw) {
    const float v = static_cast<float>(raw) / 32767.0f;
    if (std::fabs(v) < kStickDeadZone) return 0.0f;
    return Mathf::Clamp((v - std::copysign(kStickDeadZone, v)) / (1.0f - kStickDeadZone), -1.0f, 1.0f);
}

// Addresses the game opens are its store, privacy and mail pages: only web and mail addresses go to
// the system's opener, never a file or a program.
bool OpensSafely(const std::string& url) {
    for (const char* scheme : {"https://", "http://", "mailto:"})
        if (url.rfind(scheme, 0) == 0) return url.find_first_of(" \n\r\t\"'`") == std::string::npos;
    return false;
}

void AudioCallback(void*, Uint8* stream, int bytes) {
    AudioEngine::Get().Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}
}  // namespace

struct GameWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_AudioDeviceID audio = 0;
    SDL_GameController* pad = nullptr;
    bool padHasAccel = false;
    std::function<void()> focusLost;
    int width = 0, height = 0;   // drawable pixels
    int winW = 0, winH = 0;      // window coordinates (differ on high-density screens)
    bool textInput = false;
    bool stickSteering = false;  // whether the stick last wrote the axes
    // Touch fingers are numbered 1.. so that they never collide with the mouse's pointer 0.
    SDL_FingerID fingers[EventSystem::kMaxPointers - 1] = {};
    bool fingerUsed[EventSystem::kMaxPointers - 1] = {};

    ~Impl() {
        if (audio) SDL_CloseAudioDevice(audio);
        if (pad) SDL_GameControllerClose(pad);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    void UpdateSize(InputSystem* input) {
        SDL_GL_GetDrawableSize(window, &width, &height);
        SDL_GetWindowSize(window, &winW, &winH);
        if (input)
            input->SetScreenSize(width, height);
        else
            Screen::SetSize(width, height);
    }
    Vector2 ToScreen(float x, float y) const {
        // Window coordinates, y down -> drawable pixels, origin bottom-left.
        const float sx = winW > 0 ? static_cast<float>(width) / static_cast<float>(winW) : 1.0f;
        const float sy = winH > 0 ? static_cast<float>(height) / static_cast<float>(winH) : 1.0f;
        return {x * sx, static_cast<float>(height) - y * sy};
    }
    int FingerSlot(SDL_FingerID id, bool allocate) {
        for (int i = 0; i < EventSystem::kMaxPointers - 1; ++i)
            if (fingerUsed[i] && fingers[i] == id) return i + 1;
        if (!allocate) return -1;
        for (int i = 0; i < EventSystem::kMaxPointers - 1; ++i)
            if (!fingerUsed[i]) {
                fingerUsed[i] = true;
                fingers[i] = id;
                return i + 1;
            }
        return -1;
    }
    void OpenAudio() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Info(std::string("No sound device (") + SDL_GetError() + "); the game plays on silently.");
            return;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = AudioEngine::kSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = AudioCallback;
        audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!audio) {
            Log::Info(std::string("No sound device (") + SDL_GetError() + "); the game plays on silently.");
            return;
        }
        SDL_PauseAudioDevice(audio, 0);
    }
    void OpenPad(int index) {
        if (pad || !SDL_IsGameController(index)) return;
        pad = SDL_GameControllerOpen(index);
        if (!pad) return;
        padHasAccel = SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL) &&
                      SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, SDL_TRUE) == 0;
        Log::Info(std::string("Gamepad: ") + (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed"));
    }
    void FeedPad(InputSystem& input) {
        float stick = 0;
        if (pad) {
            stick = StickValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
            if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) stick = -1;
            if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) stick = 1;
            const float vertical = -StickValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
            if (stick != 0 || vertical != 0) {
                input.SetAxisOverride("Horizontal", stick);
                input.SetAxisOverride("Vertical", vertical);
                stickSteering = true;
            } else if (stickSteering) {
                // Hand the axes back to the keyboard once the stick rests.
                input.SetAxisOverride("Horizontal", std::numeric_limits<float>::quiet_NaN());
                input.SetAxisOverride("Vertical", std::numeric_limits<float>::quiet_NaN());
                stickSteering = false;
            }
            if (padHasAccel) {
                float a[3] = {};
                if (SDL_GameControllerGetSensorData(pad, SDL_SENSOR_ACCEL, a, 3) == 0) {
                    // m/s^2 in the pad's frame -> units of gravity in a phone's frame held flat
                    // in landscape: x across, y along, z out of the screen.
                    input.SetTiltSensor(true);
                    input.SetAcceleration({a[0] / SDL_STANDARD_GRAVITY, -a[2] / SDL_STANDARD_GRAVITY,
                                           -a[1] / SDL_STANDARD_GRAVITY});
                    return;
                }
            }
        }
#ifdef __EMSCRIPTEN__
        // In the browser the page's device orientation is the phone's sensor.
        if (BrowserTilt::Feed(input)) return;
#endif
        // No tilt sensor here: the input system lets the stick (through the axis) or the keys stand in.
        input.SetTiltSensor(false);
    }
    void FollowTextField() {
        // Text input (and a phone's on-screen keyboard) only while a field is being edited.
        bool editing = false;
        if (EventSystem* es = EventSystem::current())
            if (GameObject* sel = es->currentSelectedGameObject())
                if (const InputField* f = sel->GetComponent<InputField>()) editing = f->isFocused();
        if (editing != textInput) {
            if (editing)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
            textInput = editing;
        }
    }
};

GameWindow::GameWindow() : impl_(std::make_unique<Impl>()) {}
GameWindow::~GameWindow() { Application::SetUrlOpener(nullptr); }

WindowSize FitWindowToUsableArea(WindowSize wanted, WindowSize usable, WindowSize frame) {
    constexpr WindowSize kSmallest{320, 240};
    auto side = [](int want, int room, int smallest) {
        return std::max(std::min(want, room), std::min(want, smallest));
    };
    return {side(wanted.width, usable.width - frame.width, kSmallest.width),
            side(wanted.height, usable.height - frame.height, kSmallest.height)};
}

std::unique_ptr<GameWindow> GameWindow::Open(const WindowSettings& settings, std::string& error) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display could be opened: ") + SDL_GetError();
        return nullptr;
    }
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
    if (fits) size = FitWindowToUsableArea(size, {usable.w, usable.h}, {});
    m.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                size.height, flags);
    if (m.window && fits) {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(m.window, &top, &left, &bottom, &right) == 0) {
            const WindowSize framed = FitWindowToUsableArea({settings.width, settings.height}, {usable.w, usable.h},
                                                            {left + right, top + bottom});
            if (!(framed == size)) {
                SDL_SetWindowSize(m.window, framed.width, framed.height);
                SDL_SetWindowPosition(m.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            }
        }
    }
    if (!m.window) {
        error = std::string("the window could not be opened: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(m.window, 320, 240);
    m.context = SDL_GL_CreateContext(m.window);
    if (!m.context) {
        error = std::string("Clear Round needs OpenGL 3.3 (core profile), which this system's graphics driver "
                            "does not offer: ") +
                SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(m.window, m.context);
    if (settings.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!settings.vsync) SDL_GL_SetSwapInterval(0);
    m.UpdateSize(nullptr);

    if (settings.audio) m.OpenAudio();
    Application::SetUrlOpener([](const std::string& url) {
        if (!OpensSafely(url)) {
            Log::Error("ERROR: not opening " + url + " (only web and mail addresses are opened)");
            return;
        }
        if (SDL_OpenURL(url.c_str()) != 0) Log::Error("ERROR: could not open " + url + ": " + SDL_GetError());
    });
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        for (int i = 0; i < SDL_NumJoysticks(); ++i) m.OpenPad(i);
    SDL_StopTextInput();
    return w;
}

bool GameWindow::PumpEvents(InputSystem& input) {
    Impl& m = *impl_;
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m.focusLost) m.focusLost();
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                    m.UpdateSize(&input);
                break;
            case SDL_KEYDOWN: {
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
                const KeyCode k = MapKey(e.key.keysym.sym);
                if (k != KeyCode::None && !e.key.repeat) input.QueueKeyDown(k);
                // A held Backspace repeats while a field is edited.
                if (k == KeyCode::Backspace && e.key.repeat && m.textInput) {
                    input.QueueKeyUp(k);
                    input.QueueKeyDown(k);
                }
                break;
            }
            case SDL_KEYUP: {
                const KeyCode k = MapKey(e.key.keysym.sym);
                if (k != KeyCode::None) input.QueueKeyUp(k);
                break;
            }
            case SDL_TEXTINPUT:
                input.QueueText(e.text.text);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                input.QueuePointer({e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up, 0,
                                    m.ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                input.QueuePointer({PointerPhase::Move, 0,
                                    m.ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const int id = m.FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0) break;
                // Fingers come normalised to the window, 0..1 with y down.
                const Vector2 p{e.tfinger.x * static_cast<float>(m.width),
                                (1.0f - e.tfinger.y) * static_cast<float>(m.height)};
                const PointerPhase phase = e.type == SDL_FINGERDOWN   ? PointerPhase::Down
                                           : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                                    : PointerPhase::Move;
                input.QueuePointer({phase, id, p});
                if (e.type == SDL_FINGERUP) m.fingerUsed[id - 1] = false;
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                m.OpenPad(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (m.pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m.pad)) == e.cdevice.which) {
                    SDL_GameControllerClose(m.pad);
                    m.pad = nullptr;
                    m.padHasAccel = false;
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B || e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
                    input.QueueKeyDown(KeyCode::Escape);
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) input.QueueKeyDown(KeyCode::Space);
                break;
            case SDL_CONTROLLERBUTTONUP:
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B || e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
                    input.QueueKeyUp(KeyCode::Escape);
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) input.QueueKeyUp(KeyCode::Space);
                break;
            default:
                break;
        }
    }
    // A minimised window draws nothing anyone sees, and vsync no longer paces it: idle instead.
    if (SDL_GetWindowFlags(m.window) & SDL_WINDOW_MINIMIZED) SDL_Delay(30);
    m.FeedPad(input);
    m.FollowTextField();
    // The ride keeps the screen awake; the menus let it sleep as the system likes.
    const bool awake = Screen::sleepTimeout() == Screen::NeverSleep;
    if (awake != (SDL_IsScreenSaverEnabled() == SDL_FALSE)) {
        if (awake)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
    m.UpdateSize(&input);
    return open;
}

void GameWindow::Present() { SDL_GL_SwapWindow(impl_->window); }

void GameWindow::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(impl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    impl_->UpdateSize(nullptr);
}

int GameWindow::drawableWidth() const { return impl_->width; }
int GameWindow::drawableHeight() const { return impl_->height; }
bool GameWindow::audioRunning() const { return impl_->audio != 0; }
void GameWindow::SetFocusLostCallback(std::function<void()> callback) { impl_->focusLost = std::move(callback); }

bool GameWindow::SetClipboardText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    Log::Error(std::string("ERROR: the clipboard cannot be set: ") + SDL_GetError());
    return false;
}

std::optional<std::filesystem::path> GameWindow::PreferredDataFolder() {
    char* p = SDL_GetPrefPath("ClearRound", "clearround");
    if (!p) return std::nullopt;
    std::filesystem::path path(p);
    SDL_free(p);
    return path;
}

double GameWindow::Seconds() {
    static const Uint64 start = SDL_GetPerformanceCounter();
    return static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
}
