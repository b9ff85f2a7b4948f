#pragma once
// Input as game code reads it, and the queue through which backends (SDL, scripted tests, the
// autopilot) feed it. Events queued between frames take effect in the input step of the next frame.
//
// Screen positions are in pixels with the origin at the bottom-left corner and y up.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/runtime.h"

enum class KeyCode {
    None,
    Escape,  // also the phone's back key
    Space, Return, Backspace, Delete, Tab, Home, End,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    A, D, E, F, J, P, Q, R, S, W, X, Z,
    PageUp, PageDown, LeftShift, RightShift, F11, F12,
    Count
};

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    int pointerId = 0;  // 0 the mouse or first finger
    Vector2 position;
};

// What the acceleration reads at rest (gravity in units of g, in the frame of the screen as it is
// held: x to its right, y up it, z out of it) from a browser's device orientation: `beta` and
// `gamma` in degrees about the device's natural (portrait) x and y axes, `screenAngle` the screen's
// rotation in degrees (0, 90, 180, 270; a phone held sideways is 90 or 270).
Vector3 GravityFromOrientation(float betaDegrees, float gammaDegrees, int screenAngle);

class InputSystem : public FrameService {
public:
    InputSystem();
    ~InputSystem() override;
    static InputSystem* current();

    // --- what backends feed, between frames -----------------------------------------------------
    void QueueKeyDown(KeyCode key);
    void QueueKeyUp(KeyCode key);
    void QueuePointer(PointerEvent e);
    void QueueText(std::string_view utf8);
    // Values that simply hold until changed. A backend or script that sets an axis overrides the
    // keyboard-derived value until it sets it back to NaN.
    void SetAxisOverride(std::string_view axis, float value);
    void SetAcceleration(Vector3 g) { acceleration_ = g; }
    // A device without a tilt sensor (a desktop, a headless run) lets the steering keys or a stick
    // stand in for sideways tilt: each input step that changes the "Horizontal" axis writes it as
    // the acceleration's x, so a tilt a script sets holds until the keys move. A backend that
    // feeds a real sensor says so, and the stand-in stops. Like a person tilting a phone, the
    // stand-in leans over `standInRise` seconds of real time to the full tilt of a held key and
    // back over `standInFall` (0: at once); without a running clock it follows at once.
    void SetTiltSensor(bool present) { tiltSensor_ = present; }
    float standInRise = 0.5f;
    float standInFall = 0.2f;
    void SetScreenSize(int width, int height);

    // --- what game code reads, during a frame ---------------------------------------------------
    bool GetKey(KeyCode key) const { return held_[static_cast<int>(key)]; }
    bool GetKeyDown(KeyCode key) const { return down_[static_cast<int>(key)]; }
    bool GetKeyUp(KeyCode key) const { return up_[static_cast<int>(key)]; }
    // Takes this frame's press of the key for whoever acted on it (a focused text field, a key
    // shortcut): GetKeyDown reads false for it for the rest of the frame, so one press does one thing.
    void UseKeyDown(KeyCode key) { down_[static_cast<int>(key)] = false; }
    float GetAxis(std::string_view axis) const;
    Vector3 acceleration() const { return acceleration_; }
    const std::vector<PointerEvent>& pointerEvents() const { return pointers_; }  // this frame's
    const std::string& inputString() const { return text_; }                      // typed this frame
    bool pointerHeld(int pointerId = 0) const;
    Vector2 pointerPosition(int pointerId = 0) const;

    void OnInput() override;

private:
    struct Queued {
        enum Kind { KeyDown, KeyUp, Pointer, Text } kind;
        KeyCode key = KeyCode::None;
        PointerEvent pointer;
        std::string text;
    };
    std::vector<Queued> queue_, work_;
    bool held_[static_cast<int>(KeyCode::Count)] = {};
    bool down_[static_cast<int>(KeyCode::Count)] = {};
    bool up_[static_cast<int>(KeyCode::Count)] = {};
    std::vector<PointerEvent> pointers_;
    std::string text_;
    float horizontalOverride_, verticalOverride_;
    Vector3 acceleration_{0, 0, -1};  // lying flat, screen up
    bool tiltSensor_ = false;
    float standInTilt_ = 0;  // the sideways tilt the keys last stood in for
    struct PointerState {
        bool held = false;
        Vector2 position;
    };
    PointerState pointerState_[10];
    InputSystem* previous_ = nullptr;
};

// Static view for game code; reads the current InputSystem (all zero when there is none).
class Input {
public:
    static float GetAxis(std::string_view axis);  // "Horizontal", "Vertical": -1..1
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static void UseKeyDown(KeyCode key);  // see InputSystem::UseKeyDown
    static Vector3 acceleration();  // in units of gravity, device axes
};
