#pragma once
// The base of everything drawn on a canvas.
#include "platform/math.h"
#include "platform/objects.h"

class Canvas;
class RectTransform;
class Selectable;

// Anything drawn on a canvas. Takes pointer events when raycastTarget is set and it is active and
// enabled on an enabled canvas; its hit area is its RectTransform's rect (transparency aside).
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    // The colour to draw: color times the tint of the button, toggle or field that targets it.
    Color drawColor() const;

    void OnEnable() override;
    void OnDisable() override;
    ~Graphic() override;

private:
    friend class Selectable;
    friend class RectTransform;
    friend class EventSystem;
    mutable Ref<RectTransform> rect_;
    // The rect on this object while both are active and enabled, kept by their OnEnable and
    // OnDisable, so that hit tests need no handle check.
    RectTransform* liveRect_ = nullptr;
    Ref<Selectable> tintSource_;
};
