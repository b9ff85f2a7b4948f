/*
 * Decides once per LateUpdate whether the menu is covered, asking the click test only when no
 * listed panel is already active.
 */
#include "scenes/back_key_gate.h"
#include "platform/ui_button.h"
#include "platform/ui_event_system.h"

void BackKeyGate::LateUpdate() {
    bool covered = false;
    for (const Ref<GameObject>& c : covers) covered = covered || (c && c->activeInHierarchy());
    if (!covered && probe)
        if (const EventSystem* events = EventSystem::current()) covered = !events->CanClick(*probe);
    if (backKey && backKey->activeSelf() == covered) backKey->SetActive(!covered);
}
