/*
 * Reads one game controller and presents it as keys, axes and tilt. Pads arrive through
 * OpenAttached or a device event, and Open keeps the first that works until Close frees the place.
 * Buttons come through Handle as events, while FeedSticks and FeedTilt poll the current state and
 * are meant to run each frame.
 */
#include "platform/sdl/sdl_gamepad.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/math.h"

namespace {
constexpr float kStickDeadZone = 0.18f;

// Rescales what lies beyond the dead zone so that the value grows from zero without a jump: raw
// 16384 is about 0.5 and gives (0.5 - 0.18) / 0.82, about 0.39. The clamp catches -32768, which
// falls just below -1.
float StickValue(Sint16 raw) {
    const float v = static_cast<float>(raw) / 32767.0f;
    if (std::fabs(v) < kStickDeadZone) return 0.0f;
    return Mathf::Clamp((v - std::copysign(kStickDeadZone, v)) / (1.0f - kStickDeadZone), -1.0f, 1.0f);
}
}  // namespace

void SdlGamepad::OpenAttached() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
}

void SdlGamepad::Open(int index) {
    if (pad_ || !SDL_IsGameController(index)) return;
    pad_ = SDL_GameControllerOpen(index);
    if (!pad_) return;
    // True only if the sensor exists and could be switched on.
    hasAccel_ = SDL_GameControllerHasSensor(pad_, SDL_SENSOR_ACCEL) &&
                SDL_GameControllerSetSensorEnabled(pad_, SDL_SENSOR_ACCEL, SDL_TRUE) == 0;
    Log::Info(std::string("Gamepad: ") + (SDL_GameControllerName(pad_) ? SDL_GameControllerName(pad_) : "unnamed"));
}

void SdlGamepad::Close() {
    if (pad_) SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    hasAccel_ = false;
}

bool SdlGamepad::Handle(const SDL_Event& e, InputSystem& input) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index, as Open expects; in the removal event it is an
            // instance id, hence the different comparison there.
            Open(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == e.cdevice.which) Close();
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B || e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
                input.QueueKeyDown(KeyCode::Escape);
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) input.QueueKeyDown(KeyCode::Space);
            return true;
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B || e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
                input.QueueKeyUp(KeyCode::Escape);
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) input.QueueKeyUp(KeyCode::Space);
            return true;
        default:
            return false;
    }
}

void SdlGamepad::FeedSticks(InputSystem& input) {
    if (!pad_) return;
    float stick = StickValue(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX));
    // The d-pad overrides the stick with full deflection; with both sides held, right wins.
    if (SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) stick = -1;
    if (SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) stick = 1;
    // SDL's vertical axis grows downwards, so it is negated to make up positive.
    const float vertical = -StickValue(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY));
    if (stick != 0 || vertical != 0) {
        input.SetAxisOverride("Horizontal", stick);
        input.SetAxisOverride("Vertical", vertical);
        stickSteering_ = true;
    } else if (stickSteering_) {
        // Hand the axes back to the keyboard once the stick rests.
        input.SetAxisOverride("Horizontal", std::numeric_limits<float>::quiet_NaN());
        input.SetAxisOverride("Vertical", std::numeric_limits<float>::quiet_NaN());
        // Cleared so that the release is sent once, not on each resting frame.
        stickSteering_ = false;
    }
}

bool SdlGamepad::FeedTilt(InputSystem& input) {
    if (!pad_ || !hasAccel_) return false;
    float a[3] = {};
    if (SDL_GameControllerGetSensorData(pad_, SDL_SENSOR_ACCEL, a, 3) != 0) return false;
    // m/s^2 in the pad's frame -> units of gravity in a phone's frame held flat in landscape:
    // x across, y along, z out of the screen.
    input.SetTiltSensor(true);
    // With a[1] at one standard gravity and the rest zero, this gives (0, 0, -1).
    input.SetAcceleration({a[0] / SDL_STANDARD_GRAVITY, -a[2] / SDL_STANDARD_GRAVITY, -a[1] / SDL_STANDARD_GRAVITY});
    return true;
}
