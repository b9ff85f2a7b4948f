/*
 * Creates UI objects together with their components in one call. All but the canvas go through
 * Place, which makes the object and its RectTransform; the builders then add an image or text and,
 * for widgets, the behaviour on the same object as the background image. That image becomes the
 * widget's target graphic, and child labels leave pointer events to it.
 */
#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_image.h"
#include "platform/ui_input_field.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "platform/ui_toggle.h"

namespace {
RectTransform* Place(GameObject* parent, std::string name, UiAnchors a, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(std::move(name), parent ? &parent->transform() : nullptr);
    auto* r = go->AddComponent<RectTransform>();
    r->SetAnchors(a.min, a.max);
    r->SetPivot(a.pivot);
    r->SetAnchoredPosition(pos);
    r->SetSizeDelta(size);
    return r;
}

// A null component gives a null parent, with which Place creates an object that has no parent.
GameObject* ObjectOf(const Component* c) { return c ? c->gameObject() : nullptr; }

Text* ChildLabel(GameObject* parent, std::string text, int fontSize, UiAnchors a, Vector2 pos, Vector2 size) {
    auto* label = Place(parent, "Label", a, pos, size)->gameObject()->AddComponent<Text>();
    label->text = std::move(text);
    label->fontSize = fontSize;
    label->alignment = TextAnchor::MiddleCenter;
    label->color = Color::black();
    // The label lies over its widget, so it must not take the pointer events meant for the
    // background.
    label->raycastTarget = false;
    return label;
}
}  // namespace

::Canvas* UiBuild::Canvas(std::string name, Vector2 referenceResolution, float matchWidthOrHeight, int sortingOrder) {
    GameObject* go = GameObject::Create(std::move(name));
    go->AddComponent<RectTransform>();
    auto* c = go->AddComponent<::Canvas>();
    c->referenceResolution = referenceResolution;
    c->matchWidthOrHeight = matchWidthOrHeight;
    c->sortingOrder = sortingOrder;
    return c;
}

RectTransform* UiBuild::Rect(GameObject* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size) {
    return Place(parent, std::move(name), anchors, pos, size);
}
RectTransform* UiBuild::Rect(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size) {
    return Place(ObjectOf(parent), std::move(name), anchors, pos, size);
}

::Image* UiBuild::Panel(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size,
                        Color color, std::string sprite) {
    auto* image = Place(ObjectOf(parent), std::move(name), anchors, pos, size)->gameObject()->AddComponent<::Image>();
    image->color = color;
    image->sprite = std::move(sprite);
    return image;
}

::Text* UiBuild::Label(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size,
                       std::string text, int fontSize, TextAnchor alignment) {
    auto* label = Place(ObjectOf(parent), std::move(name), anchors, pos, size)->gameObject()->AddComponent<::Text>();
    label->text = std::move(text);
    label->fontSize = fontSize;
    label->alignment = alignment;
    label->raycastTarget = false;
    return label;
}

::Button* UiBuild::Button(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size,
                          std::string label, std::string sprite) {
    auto* image = Panel(parent, std::move(name), anchors, pos, size, Color::white(), std::move(sprite));
    // Shares the image's object, so the image's rect is the area that takes the button's clicks.
    auto* button = image->gameObject()->AddComponent<::Button>();
    button->SetTargetGraphic(image);
    // Stretch anchors with zero offset and zero size delta make the label exactly as large as the
    // button.
    if (!label.empty()) ChildLabel(image->gameObject(), std::move(label), 28, UiAnchors::Stretch(), {}, {});
    return button;
}

::Toggle* UiBuild::Toggle(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size,
                          std::string label, bool isOn) {
    auto* background = Panel(parent, std::move(name), anchors, pos, size);
    GameObject* go = background->gameObject();
    auto* toggle = go->AddComponent<::Toggle>();
    toggle->SetTargetGraphic(background);
    // The check mark is sized from the height: in a 200x40 toggle it is 32x32 and starts 4 units
    // from the left edge, with 4 units above and below.
    const float side = size.y;
    auto* check = Panel(background, "Checkmark", UiAnchors::Left(), {side * 0.1f, 0}, {side * 0.8f, side * 0.8f},
                        Color::black());
    check->raycastTarget = false;
    toggle->graphic = check;
    // The label keeps clear of the check mark: at 200x40 it is 160 wide with its centre moved 20
    // to the right, so it spans 40 to 200.
    if (!label.empty())
        ChildLabel(go, std::move(label), 28, UiAnchors::Stretch(), {side * 0.5f, 0}, {-side, 0});
    toggle->SetIsOnWithoutNotify(isOn);
    // Toggle::Set skips ShowGraphic when the value does not change, so the check mark is set here
    // directly; a toggle that starts off could otherwise show it.
    check->SetEnabled(isOn);
    return toggle;
}

::InputField* UiBuild::InputField(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos,
                                  Vector2 size, std::string placeholder) {
    auto* background = Panel(parent, std::move(name), anchors, pos, size);
    GameObject* go = background->gameObject();
    auto* field = go->AddComponent<::InputField>();
    field->SetTargetGraphic(background);
    // As a size delta on stretch anchors this shrinks the text area: a 300x50 field leaves 280x40,
    // a margin of 10 at each side and 5 above and below.
    const Vector2 inset{-20, -10};
    auto* shown = ChildLabel(go, {}, 28, UiAnchors::Stretch(), {}, inset);
    // ChildLabel centres its text, so both children of a field are switched to left alignment
    // afterwards.
    shown->alignment = TextAnchor::MiddleLeft;
    auto* hint = ChildLabel(go, std::move(placeholder), 28, UiAnchors::Stretch(), {}, inset);
    hint->alignment = TextAnchor::MiddleLeft;
    hint->color = Color::gray();
    field->textComponent = shown;
    field->placeholder = hint;
    // Comes after both texts are assigned, so that the field already has them when its text is
    // set.
    field->SetTextWithoutNotify({});
    return field;
}
