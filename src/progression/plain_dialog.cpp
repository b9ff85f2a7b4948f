#include "progression/plain_dialog.h"

#include "common/scene_names.h"
#include "platform/scenes.h"
#include "platform/ui_text.h"
#include "common/scene_names.h"

void PlainDialog::ShowMessage(const std::string& message, std::function<void()> onDialogClose) {
    GameObject* go = Templates::Instantiate(scene_names::kPlainDialogTemplate);
    PlainDialog* dialog = go ? go->GetComponent<PlainDialog>() : nullptr;
    if (!dialog) return;  // the missing template is already logged
    dialog->resizerLabel->text = message;
    dialog->displayLabel->text = message;
    dialog->clickAction = std::move(onDialogClose);
}

void PlainDialog::Okay() {
    gameObject()->SetActive(false);
    // Moved out first: the callback may open a new dialog, and this one must not run it twice.
    if (std::function<void()> action = std::move(clickAction)) action();
    Object::Destroy(gameObject());
}
