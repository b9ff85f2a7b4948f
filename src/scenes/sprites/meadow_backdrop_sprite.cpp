#include <algorithm>
#include <cmath>
#include <array>

#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

namespace {
// The part of a hill (a circle of `segments` sides whose centre lies below the horizon) that shows
// above the horizon: the meadow covers the rest, and on a software rasteriser the hidden part of
// six such circles cost more than the whole screen again.
void HillAboveHorizon(SpritePen& pen, Vector2 centre, float radius, float horizon, Color c, int segments) {
    const float below = (centre.y - horizon) / radius;  // y runs down
    if (below >= 1.0f) return;
    constexpr float kTwoPi = 6.2831853f;
    const float half = std::acos(std::clamp(below, -1.0f, 1.0f));  // half the angle the cap spans
    const float from = 1.5f * 3.1415927f - half, to = 1.5f * 3.1415927f + half;  // about straight up
    std::array<Vector2, 66> points;
    int count = 0;
    auto at = [&](float angle) { return Vector2{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)}; };
    points[count++] = at(from);
    // The circle's own corners, where the full circle would have them.
    for (int i = 0; i < segments; ++i) {
        const float angle = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
        if (angle > from && angle < to && count < 65) points[count++] = at(angle);
    }
    points[count++] = at(to);
    pen.ConvexPolyFilled(points.data(), count, c);
}
}  // namespace

SpriteArt MeadowBackdropSprite(float horizonShare, bool dusk) {
    return {[horizonShare, dusk](SpritePen& pen, const SpriteBox& box, Color c) {
        const float w = box.width(), h = box.height();
        const float horizon = box.min.y + h * horizonShare;
        const Color skyTop{0.36f, 0.58f, 0.86f, c.a}, skyLow{0.78f, 0.87f, 0.95f, c.a};
        const Color low = dusk ? Color{0.55f, 0.62f, 0.75f, c.a} : skyLow;
        pen.RectGradient(box.min, {box.max.x, horizon}, skyTop, skyTop, low, low);
        // Far hills, then the meadow.
        const Color far = Mix(c, skyLow, 0.45f);
        for (int i = 0; i < 6; ++i) {
            const float cx = box.min.x + w * (static_cast<float>(i) / 5.0f);
            const float hr = w * (0.16f + 0.05f * static_cast<float>(i % 3));
            HillAboveHorizon(pen, {cx, horizon + hr * 0.82f}, hr, horizon, far, 48);
        }
        pen.RectGradient({box.min.x, horizon}, box.max, Shade(c, 1.1f), Shade(c, 1.1f), Shade(c, 0.7f), Shade(c, 0.7f));
        const float railY = horizon + h * 0.09f;
        const Color rail{0.95f, 0.95f, 0.92f, 0.85f * c.a};
        const float t = std::max(2.0f, h * 0.006f);
        pen.Line({box.min.x, railY}, {box.max.x, railY}, rail, t);
        pen.Line({box.min.x, railY + h * 0.035f}, {box.max.x, railY + h * 0.035f}, rail, t);
        for (float x = box.min.x + w * 0.03f; x < box.max.x; x += w * 0.08f)
            pen.Line({x, railY - h * 0.02f}, {x, railY + h * 0.06f}, rail, t * 1.4f);
    }, 1.0f, true};  // sky and meadow cover the box
}
