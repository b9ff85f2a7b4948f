/*
 * Once a frame, turns a bound key's press into a click on the first listed button that can be
 * reached.
 */
#include "scenes/key_shortcuts.h"
#include "platform/ui_button.h"
#include "platform/ui_event_system.h"

namespace {
bool Reachable(const Button& button) {
    if (!button.gameObject()->activeInHierarchy() || !button.isActiveAndEnabled() || !button.interactable) return false;
    const EventSystem* events = EventSystem::current();
    // With no event system to ask about covering, the button's own state decides.
    return !events || events->CanClick(button);
}
}  // namespace

void KeyShortcuts::Update() {
    for (const Binding& b : bindings) {
        if (!Input::GetKeyDown(b.key)) continue;
        for (const Ref<Button>& ref : b.buttons) {
            Button* button = ref.get();
            if (!button || !Reachable(*button)) continue;
            // Taken before the click, so handlers run by Invoke already find the press used.
            Input::UseKeyDown(b.key);
            button->onClick.Invoke();
            break;
        }
    }
}
