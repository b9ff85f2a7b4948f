#pragma once
// Press and release events for objects that act while held.
#include "platform/objects.h"
#include "platform/ui_event.h"
#include "platform/ui_pointer_events.h"

// Press and release events for objects that act while held (the steering buttons). Releases come
// wherever the pointer is lifted.
class EventTrigger : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    Event<> onPointerDown;
    Event<> onPointerUp;

    void OnPointerDown(const PointerEventData&) override { onPointerDown.Invoke(); }
    void OnPointerUp(const PointerEventData&) override { onPointerUp.Invoke(); }
};
