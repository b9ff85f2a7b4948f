#pragma once
// The common part of the widgets a player presses.
#include "platform/math.h"
#include "platform/objects.h"
#include "platform/ui_pointer_events.h"

class Graphic;

enum class SelectionState { Normal, Pressed, Disabled };

struct ColorBlock {
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

// Common part of buttons, toggles and input fields: the interactable flag, the pressed state and
// the tint of the target graphic (by default the Image on the same object).
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    ColorBlock colors;

    SelectionState state() const;
    Color currentTint() const;
    Graphic* targetGraphic() const { return target_.get(); }
    void SetTargetGraphic(Graphic* graphic);

    // Derived classes that override these call them.
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

private:
    void ChooseDefaultTarget();
    Ref<Graphic> target_;
    bool targetChosen_ = false;
    bool pressed_ = false;
};
