/*
 * Creates the overlay from its template, sets the same text on both labels, and removes it on
 * Hide.
 */
#include "progression/plain_loading.h"

#include "common/scene_names.h"
#include "platform/scenes.h"
#include "platform/ui_text.h"
#include "common/scene_names.h"

PlainLoading* PlainLoading::Create() {
    GameObject* go = Templates::Instantiate(scene_names::kPlainLoadingTemplate);
    // Null when the template gives no object or lacks this component, so callers must check.
    return go ? go->GetComponent<PlainLoading>() : nullptr;
}

void PlainLoading::Show(const std::string& message) {
    resizerLabel->text = message;
    displayLabel->text = message;
}

void PlainLoading::Hide() {
    gameObject()->SetActive(false);
    Object::Destroy(gameObject());
}
