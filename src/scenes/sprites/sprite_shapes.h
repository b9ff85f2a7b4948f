#pragma once
// Helpers the game's pictures share: a square frame around the box's centre, in which -1..1 spans
// the shorter side (y down, as on screen), and colour shading.
#include <algorithm>

#include "platform/sprite_pen.h"

struct SquareFrame {
    Vector2 m;     // the box's centre
    float s = 0;   // the shorter side
    float r = 0;   // half of it

    explicit SquareFrame(const SpriteBox& box)
        : m(box.centre()), s(std::min(box.width(), box.height())), r(s * 0.5f) {}
    Vector2 P(float x, float y) const { return {m.x + x * r, m.y + y * r}; }
};

// Darker (k < 1) or lighter (k > 1), the alpha kept.
inline Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
// From a towards b, the alpha of a kept.
inline Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}
inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
