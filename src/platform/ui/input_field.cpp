/*
 * Edits UTF-8 text from typed input while the field has the focus. A click or ActivateInputField
 * gives the focus and selects the object, so that the event system calls OnUpdateSelected; Return
 * or losing the selection ends the edit. Limits and backspace work on whole characters, not bytes.
 */
#include "platform/input.h"
#include "platform/ui_event_system.h"
#include "platform/ui_graphic.h"
#include "platform/ui_input_field.h"
#include "platform/ui_pointer_events.h"
#include "platform/ui_selectable.h"
#include "platform/ui_text.h"

namespace {
// Bytes after a character's first have the form 10xxxxxx: in C3 A9 only A9 gives 0x80 under the
// mask, so the pair counts once.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int CharacterCount(const std::string& s) {
    int n = 0;
    for (char c : s) n += IsContinuation(c) ? 0 : 1;
    return n;
}

bool IsControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}
}  // namespace

std::string InputField::Limited(std::string s) const {
    if (characterLimit <= 0) return s;
    int n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsContinuation(s[i])) continue;
        // Cuts where the first surplus character begins, so none is split: a limit of 2 turns the
        // bytes 61 C3 A9 62 into 61 C3 A9.
        if (n++ == characterLimit) {
            s.resize(i);
            break;
        }
    }
    return s;
}

void InputField::SetText(std::string text) {
    text = Limited(std::move(text));
    // Compared after the cut, so surplus characters alone cause no event.
    if (text == text_) return;
    text_ = std::move(text);
    Show();
    onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string text) {
    text_ = Limited(std::move(text));
    Show();
}

void InputField::Show() {
    if (Text* t = textComponent.get()) t->text = text_;
    if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
    if (!interactable || !isActiveAndEnabled()) return;
    focused_ = true;
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() != gameObject())
        es->SetSelectedGameObject(gameObject());
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a listener that deselects the field does not end the edit
    // twice.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::Start() {
    Selectable::Start();
    Show();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    focused_ = false;
}

void InputField::OnPointerClick(const PointerEventData&) {
    if (interactable) ActivateInputField();
}

void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnUpdateSelected(InputSystem& input) {
    if (!focused_) return;
    bool changed = false;
    const std::string& typed = input.inputString();
    // Counted once and then kept in step, and only if there is a limit.
    int count = characterLimit > 0 ? CharacterCount(text_) : 0;
    for (size_t i = 0; i < typed.size();) {
        size_t end = i + 1;
        while (end < typed.size() && IsContinuation(typed[end])) ++end;
        if (!(end == i + 1 && IsControl(typed[i]))) {
            // The rest of this frame's typing is dropped.
            if (characterLimit > 0 && count >= characterLimit) break;
            text_.append(typed, i, end - i);
            ++count;
            changed = true;
        }
        i = end;
    }
    if (input.GetKeyDown(KeyCode::Backspace) && !text_.empty()) {
        // Removes bytes back to and including the character's first one.
        while (!text_.empty()) {
            const char c = text_.back();
            text_.pop_back();
            if (!IsContinuation(c)) break;
        }
        changed = true;
    }
    if (changed) {
        Show();
        onValueChanged.Invoke(text_);
    }
    if (input.GetKeyDown(KeyCode::Return)) {
        input.UseKeyDown(KeyCode::Return);
        // onEndEdit thus comes before onSubmit. The object stays selected, but ignores typing
        // until it is activated again.
        DeactivateInputField();
        onSubmit.Invoke(text_);
    }
}
