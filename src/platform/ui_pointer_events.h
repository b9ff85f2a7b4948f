#pragma once
// What a pointer event tells a widget, and the interfaces through which widgets take them.
#include "platform/math.h"

class GameObject;
class InputSystem;

struct PointerEventData {
    Vector2 position;       // screen pixels, now
    Vector2 pressPosition;  // screen pixels, where the pointer went down
    int pointerId = 0;
    GameObject* pointerPress = nullptr;  // the object that took the press, if any
    Vector2 delta;                       // movement since the previous event of this pointer
};

// A component receives an event when its object is the first one, from the widget under the
// pointer up through its parents, with an active and enabled component implementing the handler;
// every such component of that object receives it.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};
// Every move of a pressed pointer goes to the drag handler found at the press, wherever the pointer is.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& data) = 0;
};
// The release goes to the up handler found at the press, wherever the pointer is released.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};
// After the release, when the click handler under the release point is the one found at the press.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};
// Selection: a press selects the object that took it (or nothing); the selection changes are told
// to the old and the new object.
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
// Once a frame, in the input step after the pointer events, on the selected object. A key it acts
// on it takes (InputSystem::UseKeyDown), so that nothing else acts on the same press.
class IUpdateSelectedHandler {
public:
    virtual ~IUpdateSelectedHandler() = default;
    virtual void OnUpdateSelected(InputSystem& input) = 0;
};
