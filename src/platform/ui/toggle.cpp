/*
 * Keeps the on/off value of toggles and makes the members of a group switch each other off. A
 * change in Toggle::Set may be refused for the group's sake; otherwise it updates the check
 * graphic, turns the other members off and then calls the listeners. A group holds handles, so a
 * member that is gone reads as null and is passed over.
 */
#include <algorithm>

#include "platform/ui_graphic.h"
#include "platform/ui_pointer_events.h"
#include "platform/ui_selectable.h"
#include "platform/ui_toggle.h"
#include "platform/ui_toggle_group.h"

// ---- ToggleGroup --------------------------------------------------------------------------------

void ToggleGroup::Register(Toggle* t) {
    for (const auto& r : toggles_)
        if (r == t) return;
    toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    // Handles whose toggle is already gone are swept out in the same pass.
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [t](const Ref<Toggle>& r) { return !r || r == t; }),
                   toggles_.end());
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const auto& r : toggles_)
        if (Toggle* t = r.get()) out.push_back(t);
    return out;
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
    for (const auto& r : toggles_)
        if (Toggle* t = r.get(); t && t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::TurnOthersOff(Toggle* on, bool sendCallback) {
    // Listeners may change the group: index afresh each time and hold the handle being served.
    for (size_t i = 0; i < toggles_.size(); ++i) {
        const Ref<Toggle> r = toggles_[i];
        Toggle* t = r.get();
        if (!t || t == on || !t->isOn_) continue;
        // Written directly, because Set could refuse to switch off the last toggle when
        // SetAllTogglesOff passes null.
        t->isOn_ = false;
        t->ShowGraphic();
        if (sendCallback) t->onValueChanged.Invoke(false);
    }
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) { TurnOthersOff(nullptr, sendCallback); }

// ---- Toggle -------------------------------------------------------------------------------------

void Toggle::Awake() {
    Selectable::Awake();
    ShowGraphic();
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.get()) g->Unregister(this);
}

void Toggle::SetGroup(ToggleGroup* group) {
    ToggleGroup* old = group_.get();
    if (old == group) return;
    if (old) old->Unregister(this);
    group_ = group;
    if (!group) return;
    group->Register(this);
    // Joining while on makes this the one that is on; the others learn of it silently.
    if (isOn_) group->TurnOthersOff(this, false);
}

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    ToggleGroup* g = group_.get();
    // With A on and B off in such a group, A's Set(false) returns here: nothing changes and no
    // listener runs.
    if (!on && g && !g->allowSwitchOff) {
        bool otherOn = false;
        for (const auto& r : g->toggles_) otherOn = otherOn || (r && r != this && r->isOn_);
        if (!otherOn) return;
    }
    // Stored before the others are turned off, so that their listeners already find this toggle
    // on.
    isOn_ = on;
    ShowGraphic();
    if (on && g) g->TurnOthersOff(this, notify);
    // Passes the current value, since a listener called by TurnOthersOff may have changed it
    // again.
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
    if (Graphic* check = graphic.get()) check->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (interactable && isActiveAndEnabled()) SetIsOn(!isOn_);
}
