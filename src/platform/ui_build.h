#pragma once
// Builders that keep scene files short: canvases, rects, panels, labels and the widgets.
#include <string>

#include "platform/math.h"
#include "platform/objects.h"
#include "platform/ui_text.h"

class Button;
class Canvas;
class Image;
class InputField;
class RectTransform;
class Toggle;

struct UiAnchors {
    Vector2 min{0.5f, 0.5f}, max{0.5f, 0.5f}, pivot{0.5f, 0.5f};

    // Anchored to one point of the parent (fractions), with the pivot at the same fractions.
    static constexpr UiAnchors At(float x, float y) { return {{x, y}, {x, y}, {x, y}}; }
    static constexpr UiAnchors Center() { return At(0.5f, 0.5f); }
    static constexpr UiAnchors TopLeft() { return At(0, 1); }
    static constexpr UiAnchors Top() { return At(0.5f, 1); }
    static constexpr UiAnchors TopRight() { return At(1, 1); }
    static constexpr UiAnchors Left() { return At(0, 0.5f); }
    static constexpr UiAnchors Right() { return At(1, 0.5f); }
    static constexpr UiAnchors BottomLeft() { return At(0, 0); }
    static constexpr UiAnchors Bottom() { return At(0.5f, 0); }
    static constexpr UiAnchors BottomRight() { return At(1, 0); }
    // Covering the parent; pos and size are then offsets of the pivot and of the size.
    static constexpr UiAnchors Stretch() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}}; }
};

// Builders that keep scene files short. `pos` and `size` are the anchoredPosition and sizeDelta.
// The parent is any component on the parent UI object, or the object itself.
namespace UiBuild {
::Canvas* Canvas(std::string name, Vector2 referenceResolution = {1280, 720}, float matchWidthOrHeight = 0.5f,
                 int sortingOrder = 0);
RectTransform* Rect(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size);
RectTransform* Rect(GameObject* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size);
// A plain image.
::Image* Panel(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size,
               Color color = Color::white(), std::string sprite = {});
// A label that lets pointer events through to what lies below it.
::Text* Label(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size,
              std::string text, int fontSize = 28, TextAnchor alignment = TextAnchor::MiddleCenter);
// An image with a button, and a label child covering it when `label` is not empty.
::Button* Button(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size,
                 std::string label = {}, std::string sprite = {});
// A background image with the toggle, a check-mark image child and a label child when given.
::Toggle* Toggle(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size,
                 std::string label = {}, bool isOn = false);
// A background image with the field, a text child and a placeholder child.
::InputField* InputField(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size,
                         std::string placeholder = {});
}  // namespace UiBuild
