#pragma once
// A picture (or a plain rectangle) on a canvas, filled in part or whole.
#include <string>

#include "platform/math.h"
#include "platform/ui_graphic.h"

enum class FillMethod { None, Horizontal, Vertical };

class Image : public Graphic {
public:
    std::string sprite;  // picture name; empty draws a plain rectangle of the colour
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;  // 0..1; read through fill(), which clamps

    float fill() const;
    // The part of `full` that is drawn: all of it without a fill method; otherwise the fill()
    // fraction from the left (horizontal) or from the bottom (vertical).
    Rect FilledRect(Rect full) const;
};
