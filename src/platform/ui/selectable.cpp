/*
 * Tracks whether a widget is pressed or interactable and links it to the one graphic that takes
 * its tint. Pointer events and OnDisable change pressed_, state() ranks it below interactable, and
 * currentTint() turns the result into a colour.
 */
#include "platform/ui_button.h"
#include "platform/ui_graphic.h"
#include "platform/ui_image.h"
#include "platform/ui_pointer_events.h"
#include "platform/ui_selectable.h"

void Selectable::SetTargetGraphic(Graphic* graphic) {
    // Clear the old graphic's back link only while it still points here, since another widget may
    // have claimed that graphic meanwhile.
    if (Graphic* old = target_.get(); old && old->tintSource_ == this) old->tintSource_.reset();
    target_ = graphic;
    // Set for a null graphic too, so that a later Awake or Start does not pick this object's Image
    // instead.
    targetChosen_ = true;
    if (graphic) graphic->tintSource_ = this;
}

SelectionState Selectable::state() const {
    if (!interactable) return SelectionState::Disabled;
    return pressed_ ? SelectionState::Pressed : SelectionState::Normal;
}

Color Selectable::currentTint() const {
    switch (state()) {
        case SelectionState::Pressed: return colors.pressedColor;
        case SelectionState::Disabled: return colors.disabledColor;
        case SelectionState::Normal: break;
    }
    return colors.normalColor;
}

void Selectable::ChooseDefaultTarget() {
    if (targetChosen_ || target_) return;
    if (Image* image = GetComponent<Image>()) {
        target_ = image;
        image->tintSource_ = this;
    }
}

void Selectable::Awake() { ChooseDefaultTarget(); }
void Selectable::Start() { ChooseDefaultTarget(); }
void Selectable::OnDisable() { pressed_ = false; }

void Selectable::OnPointerDown(const PointerEventData&) {
    if (interactable) pressed_ = true;
}
void Selectable::OnPointerUp(const PointerEventData&) { pressed_ = false; }

void Button::OnPointerClick(const PointerEventData&) {
    if (interactable && isActiveAndEnabled()) onClick.Invoke();
}
