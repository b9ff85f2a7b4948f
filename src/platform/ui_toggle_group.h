#pragma once
// Toggles of which at most one is on.
#include <vector>

#include "platform/objects.h"

class Toggle;

// At most one toggle of the group is on; with allowSwitchOff false, also at least one once any is.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    Toggle* ActiveToggle() const;  // the first one that is on
    std::vector<Toggle*> toggles() const;
    // Turns every toggle off, even when switching off is not allowed.
    void SetAllTogglesOff(bool sendCallback = true);

private:
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    void TurnOthersOff(Toggle* on, bool sendCallback);
    mutable std::vector<Ref<Toggle>> toggles_;
};
