/*
 * Uses the mere presence of a stored key to decide whether the panel stays up.
 */
#include "progression/tutorial.h"

#include "common/stored_keys.h"
#include "platform/store.h"

void Tutorial::Start() {
    if (Store::HasKey(StoredKeys::kTutorial)) gameObject()->SetActive(false);
}

// Also runs when Start hides the panel, which just writes the same flag again.
void Tutorial::OnDisable() {
    Store::SetInt(StoredKeys::kTutorial, StoredKeys::kPresenceValue);
    Store::Save();
}
