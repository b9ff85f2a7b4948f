/*
 * Shifts both rectangles relative to their current values, so disabling restores the layout only
 * if Room gives the same result as it did on enabling.
 */
#include "progression/input_field_trick.h"
#include "platform/ui_rect_transform.h"

// Without a RectTransform of its own the element counts as height 0, leaving just the margin.
float InputFieldTrick::Room() const {
    const RectTransform* own = GetComponent<RectTransform>();
    return (own ? own->rect().height : 0.0f) + kMargin;
}

void InputFieldTrick::OnEnable() {
    Vector2 size = dRectTransform->sizeDelta();
    dRectTransform->SetSizeDelta({size.x, size.y + Room()});
    Vector2 at = bRectTransform->anchoredPosition();
    bRectTransform->SetAnchoredPosition({at.x, at.y - Room()});
}

void InputFieldTrick::OnDisable() {
    Vector2 size = dRectTransform->sizeDelta();
    dRectTransform->SetSizeDelta({size.x, size.y - Room()});
    Vector2 at = bRectTransform->anchoredPosition();
    bRectTransform->SetAnchoredPosition({at.x, at.y + Room()});
}
