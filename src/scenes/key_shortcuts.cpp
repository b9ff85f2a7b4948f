#include "scenes/key_shortcuts.h"

void KeyShortcuts::Update() {
    for (const Binding& b : bindings) {
        if (!Input::GetKeyDown(b.key)) continue;
        for (const Ref<Button>& ref : b.buttons) {
            Button* button = ref.get();
            if (!button || !button->gameObject()->activeInHierarchy() || !button->isActiveAndEnabled() ||
                !button->interactable)
                continue;
            button->onClick.Invoke();
            break;
        }
    }
}
