#pragma once
// A single-line text field.
#include <string>

#include "platform/objects.h"
#include "platform/ui_event.h"
#include "platform/ui_pointer_events.h"
#include "platform/ui_selectable.h"

class Graphic;
class InputSystem;
class Text;

// A single-line text field. A click focuses it; while focused it takes the text typed each frame
// (InputSystem::inputString(), control characters left out), then Backspace, then Return, which
// ends the edit and submits the text: the field's panel binds its main action to onSubmit (or
// nothing), and the press of Return is taken, so no key shortcut acts on it as well. A press
// anywhere else also ends the edit, without submitting.
class InputField : public Selectable,
                   public IPointerClickHandler,
                   public IDeselectHandler,
                   public IUpdateSelectedHandler {
public:
    Event<const std::string&> onValueChanged;  // once per frame or call that changed the text
    Event<const std::string&> onEndEdit;       // when a focused edit ends
    Event<const std::string&> onSubmit;        // when Return ends a focused edit, after onEndEdit
    int characterLimit = 0;                    // in characters (code points); 0 for none
    Ref<Text> textComponent;                   // shows the text
    Ref<Graphic> placeholder;                  // shown while the text is empty

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void Start() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEventData& data) override;
    void OnDeselect() override;
    void OnUpdateSelected(InputSystem& input) override;

private:
    std::string Limited(std::string s) const;
    void Show();
    std::string text_;
    bool focused_ = false;
};
