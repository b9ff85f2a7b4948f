#pragma once
// Turns pointer input into presses, drags, releases and clicks on widgets.
#include <cstdint>

#include "platform/input.h"
#include "platform/math.h"
#include "platform/objects.h"
#include "platform/runtime.h"

class Component;
class Graphic;

// Register it with the Runtime after the InputSystem, so that it runs after it in the input step.
//
// A double click is one gesture: a press that follows a click within kDoubleClickSeconds (real
// time, from the click's release) and kDoubleClickPixels of it, on another widget than the one
// clicked, goes to nothing. That other widget appeared under the pointer with the first click (a
// Buy button that turns into Ride, a panel that opens over the button pressed), and a player who
// clicked twice meant the first widget, not the one the first click brought.
class EventSystem : public FrameService {
public:
    static constexpr int kMaxPointers = 10;
    static constexpr double kDoubleClickSeconds = 0.3;
    static constexpr float kDoubleClickPixels = 32;

    // Reads `input`, or InputSystem::current() when none is given.
    explicit EventSystem(InputSystem* input = nullptr);
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;
    static EventSystem* current();

    void OnInput() override;

    // The topmost graphic that takes events at a screen point, or null.
    Graphic* RaycastTop(Vector2 screenPoint) const;
    // Whether a click at the centre of the widget (a button, toggle or field) would reach it: it is
    // active and nothing drawn over it there takes the click instead. What a key shortcut may press.
    bool CanClick(const Component& widget) const;
    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* object);
    bool IsPointerPressed(int pointerId = 0) const;

private:
    struct PointerState {
        bool pressed = false;
        Vector2 pressPosition, lastPosition;
        Ref<GameObject> press, down, up, drag, click;
    };
    // The last click of a pointer, for telling the second press of a double click.
    struct LastClick {
        Ref<GameObject> target;
        Vector2 position;
        double releasedAt = 0;  // unscaled seconds
    };
    bool SecondPressOnAnother(const PointerEvent& e, const GameObject* clickTarget) const;
    void Down(const PointerEvent& e);
    void Move(const PointerEvent& e);
    void Up(const PointerEvent& e, bool mayClick);
    Graphic* Raycast(Vector2 screenPoint, uint64_t pass) const;

    InputSystem* input_;
    PointerState pointers_[kMaxPointers];
    LastClick lastClicks_[kMaxPointers];
    Ref<GameObject> selected_;
    EventSystem* previous_ = nullptr;
};
