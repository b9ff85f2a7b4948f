#pragma once
// Screen points against layout rectangles.
#include "platform/math.h"

class RectTransform;

class RectTransformUtility {
public:
    // Converts a screen point into `rect`'s local coordinates: reference units relative to its
    // pivot, the frame in which rect() gives the corners. Fails, leaving `localOut` untouched,
    // when the rect (or an ancestor) is being destroyed or is not under a canvas, when the canvas's
    // scale factor is 0 (a screen or a reference resolution without area), or when the point or
    // the layout is not finite. Being inactive or of zero size does not stop a rect converting.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, Vector2& localOut);
    // Whether the point lies inside the rect's screen rectangle (false where the conversion fails).
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint);
};
