#pragma once
// A button: a click calls its listeners.
#include "platform/ui_event.h"
#include "platform/ui_pointer_events.h"
#include "platform/ui_selectable.h"

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;

    void OnPointerClick(const PointerEventData& data) override;
};
