#pragma once
// A toggle: on or off, alone or in a group.
#include "platform/objects.h"
#include "platform/ui_event.h"
#include "platform/ui_pointer_events.h"
#include "platform/ui_selectable.h"

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Event<bool> onValueChanged;
    // Shown (enabled) while the toggle is on: the check mark.
    Ref<Graphic> graphic;

    bool isOn() const { return isOn_; }
    // Notifies onValueChanged when the state changes. In a group that does not allow switching off,
    // the only toggle that is on stays on.
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);

    void Awake() override;
    void OnDestroy() override;
    void OnPointerClick(const PointerEventData& data) override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};
