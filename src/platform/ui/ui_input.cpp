/*
 * Simulates a pointer by queueing press, move and release events on an InputSystem at screen
 * points. Tap is a press and a release at one point, and TapOn aims it at a widget's centre.
 */
#include "platform/ui_input.h"
#include "platform/input.h"
#include "platform/ui_rect_transform.h"

Vector2 UiTest::ScreenCenterOf(const RectTransform& rect) { return rect.screenRect().center(); }

Vector2 UiTest::ScreenCenterOf(const Component& widget) {
    const auto* r = widget.GetComponent<RectTransform>();
    // Without a RectTransform the result is a default Vector2, and TapOn still queues its tap
    // there.
    return r ? ScreenCenterOf(*r) : Vector2{};
}

void UiInput::Press(InputSystem& input, Vector2 screenPoint, int pointerId) {
    input.QueuePointer({PointerPhase::Down, pointerId, screenPoint});
}
void UiInput::DragTo(InputSystem& input, Vector2 screenPoint, int pointerId) {
    input.QueuePointer({PointerPhase::Move, pointerId, screenPoint});
}
void UiInput::Release(InputSystem& input, Vector2 screenPoint, int pointerId) {
    input.QueuePointer({PointerPhase::Up, pointerId, screenPoint});
}
void UiInput::Tap(InputSystem& input, Vector2 screenPoint, int pointerId) {
    Press(input, screenPoint, pointerId);
    Release(input, screenPoint, pointerId);
}
void UiInput::TapOn(InputSystem& input, const Component& widget, int pointerId) {
    // The centre is read now, so a widget that moves before the events are handled is not
    // followed.
    Tap(input, UiTest::ScreenCenterOf(widget), pointerId);
}
