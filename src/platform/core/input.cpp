#include "platform/input.h"

#include <cmath>
#include <limits>

#include "platform/clock.h"
#include "platform/device.h"
#include "platform/runtime.h"

namespace {
InputSystem* g_input = nullptr;
// Marks an axis without an override, as every ordinary number could be a real value. NaN is
// unequal to itself, so it must be tested with isnan.
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
}  // namespace

// Remembers the system it replaces, and the destructor puts that one back. Nested systems must
// therefore be destroyed in the reverse order of their creation.
InputSystem::InputSystem() : horizontalOverride_(kNone), verticalOverride_(kNone), previous_(g_input) {
    g_input = this;
    queue_.reserve(64);
    work_.reserve(64);
    pointers_.reserve(16);
}
InputSystem::~InputSystem() {
    if (g_input == this) g_input = previous_;
}
InputSystem* InputSystem::current() { return g_input; }

void InputSystem::QueueKeyDown(KeyCode key) { queue_.push_back({Queued::KeyDown, key, {}, {}}); }
void InputSystem::QueueKeyUp(KeyCode key) { queue_.push_back({Queued::KeyUp, key, {}, {}}); }
void InputSystem::QueuePointer(PointerEvent e) { queue_.push_back({Queued::Pointer, KeyCode::None, e, {}}); }
void InputSystem::QueueText(std::string_view utf8) {
    queue_.push_back({Queued::Text, KeyCode::None, {}, std::string(utf8)});
}

// Passing NaN removes the override and gives the axis back to the keys. Other axis names are
// ignored.
void InputSystem::SetAxisOverride(std::string_view axis, float value) {
    if (axis == "Horizontal") horizontalOverride_ = value;
    if (axis == "Vertical") verticalOverride_ = value;
}

namespace {
// Full steering on the keys tilts the stand-in device this far (in units of gravity).
constexpr float kStandInTilt = 0.6f;
}  // namespace

void InputSystem::SetScreenSize(int width, int height) { Screen::SetSize(width, height); }

// An override wins over the keys and is clamped to -1 to 1. Opposite keys cancel out: with left
// and right both held, -1 + 1 gives 0.
float InputSystem::GetAxis(std::string_view axis) const {
    auto keys = [&](KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) {
        float v = 0;
        if (GetKey(neg1) || GetKey(neg2)) v -= 1;
        if (GetKey(pos1) || GetKey(pos2)) v += 1;
        return v;
    };
    if (axis == "Horizontal") {
        if (!std::isnan(horizontalOverride_)) return Mathf::Clamp(horizontalOverride_, -1.f, 1.f);
        return keys(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D);
    }
    if (axis == "Vertical") {
        if (!std::isnan(verticalOverride_)) return Mathf::Clamp(verticalOverride_, -1.f, 1.f);
        return keys(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W);
    }
    return 0;
}

// State is kept for ids 0 to 9 only. Events with other ids still appear in the frame's pointer
// list.
bool InputSystem::pointerHeld(int pointerId) const {
    return pointerId >= 0 && pointerId < 10 && pointerState_[pointerId].held;
}
Vector2 InputSystem::pointerPosition(int pointerId) const {
    return pointerId >= 0 && pointerId < 10 ? pointerState_[pointerId].position : Vector2{};
}

void InputSystem::OnInput() {
    // Down and up edges last until the next call, while held_ carries over.
    for (int i = 0; i < static_cast<int>(KeyCode::Count); ++i) down_[i] = up_[i] = false;
    pointers_.clear();
    text_.clear();
    // Events queued from here on wait for the next call. Swapping also lets both vectors keep
    // their reserved memory.
    work_.swap(queue_);
    for (Queued& q : work_) {
        const int k = static_cast<int>(q.key);
        switch (q.kind) {
            case Queued::KeyDown:
                // Repeated downs of a held key give no new edge. A press and release in one batch
                // sets both edges and leaves the key not held, so a quick tap is still seen.
                if (!held_[k]) down_[k] = true;
                held_[k] = true;
                break;
            case Queued::KeyUp:
                if (held_[k]) up_[k] = true;
                held_[k] = false;
                break;
            case Queued::Pointer: {
                pointers_.push_back(q.pointer);
                if (q.pointer.pointerId >= 0 && q.pointer.pointerId < 10) {
                    auto& s = pointerState_[q.pointer.pointerId];
                    s.position = q.pointer.position;
                    s.held = q.pointer.phase != PointerPhase::Up;
                }
                break;
            }
            case Queued::Text:
                text_ += q.text;
                break;
        }
    }
    work_.clear();
    if (!tiltSensor_) {
        // Read after the queue is played, so it reflects the keys of this frame.
        const float wanted = GetAxis("Horizontal") * kStandInTilt;
        float tilt = wanted;
        // Without a current Runtime there is no clock to measure by, so the tilt jumps straight to
        // its goal.
        if (Runtime::current() && wanted != standInTilt_) {
            // Over to the other side goes back to level first.
            const bool crossing = standInTilt_ != 0.0f && wanted != 0.0f && (wanted > 0.0f) != (standInTilt_ > 0.0f);
            const float target = crossing ? 0.0f : wanted;
            // Moving away from level uses standInRise, moving back standInFall. Both are the time
            // for a full tilt: at 0.5 seconds the speed is 0.6 / 0.5 = 1.2 per second. Going from
            // 0.6 to -0.6 first falls to 0, and a later call then rises to the other side.
            const float seconds = std::fabs(target) > std::fabs(standInTilt_) ? standInRise : standInFall;
            if (seconds > 0.0f)
                tilt = Mathf::MoveTowards(standInTilt_, target, kStandInTilt / seconds * Time::unscaledDeltaTime());
            else
                tilt = target;
        }
        // acceleration_ is written only when the tilt changes, and is otherwise left as it is.
        if (tilt != standInTilt_) {
            standInTilt_ = tilt;
            acceleration_ = {tilt, 0, -1};
        }
    }
}

float Input::GetAxis(std::string_view axis) { return g_input ? g_input->GetAxis(axis) : 0.f; }
bool Input::GetKey(KeyCode key) { return g_input && g_input->GetKey(key); }
bool Input::GetKeyDown(KeyCode key) { return g_input && g_input->GetKeyDown(key); }
void Input::UseKeyDown(KeyCode key) {
    if (g_input) g_input->UseKeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) { return g_input && g_input->GetKeyUp(key); }
Vector3 Input::acceleration() { return g_input ? g_input->acceleration() : Vector3{0, 0, -1}; }

Vector3 GravityFromOrientation(float betaDegrees, float gammaDegrees, int screenAngle) {
    constexpr float kRad = 3.14159265358979f / 180.0f;
    const float b = betaDegrees * kRad, g = gammaDegrees * kRad;
    // Gravity (0, 0, -1) of the earth's frame seen from a device turned by beta about x, then by
    // gamma about y: lying flat it reads (0, 0, -1), held upright (0, -1, 0).
    const float x = std::cos(b) * std::sin(g), y = -std::sin(b), z = -std::cos(b) * std::cos(g);
    // The screen's axes are the device's turned by the screen's angle: at 90 the device is turned a
    // quarter counter-clockwise, its top to the left, so the screen's right is the device's -y.
    switch (((screenAngle % 360) + 360) % 360) {
        // The angle is first brought into 0 to 359, so -90 is handled as 270; angles that are not
        // quarter turns are treated as 0. With beta 0 and gamma 90 the device reading is (1, 0,
        // 0), which becomes (0, 1, 0) here.
        case 90: return {-y, x, z};
        case 180: return {-x, -y, z};
        case 270: return {y, -x, z};
        default: return {x, y, z};
    }
}
