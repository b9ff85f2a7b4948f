#include "progression/tutorial.h"

#include "platform/store.h"
#include "progression/stored_keys.h"

void Tutorial::Start() {
    if (Store::HasKey(StoredKeys::kTutorial)) gameObject()->SetActive(false);
}

void Tutorial::OnDisable() {
    Store::SetInt(StoredKeys::kTutorial, StoredKeys::kPresenceValue);
    Store::Save();
}
