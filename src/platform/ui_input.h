#pragma once
// Pointer input aimed at widgets, for tests, the autopilot and scene code.
#include "platform/math.h"

class Component;
class InputSystem;
class RectTransform;

namespace UiTest {
Vector2 ScreenCenterOf(const RectTransform& rect);
// Of the RectTransform on the component's object (a zero vector when it has none).
Vector2 ScreenCenterOf(const Component& widget);
}  // namespace UiTest

// Queue pointer events; they take effect in the input step of the next frame.
namespace UiInput {
void Press(InputSystem& input, Vector2 screenPoint, int pointerId = 0);
void DragTo(InputSystem& input, Vector2 screenPoint, int pointerId = 0);
void Release(InputSystem& input, Vector2 screenPoint, int pointerId = 0);
void Tap(InputSystem& input, Vector2 screenPoint, int pointerId = 0);  // press and release
void TapOn(InputSystem& input, const Component& widget, int pointerId = 0);  // at its centre
}  // namespace UiInput
