/*
 * Paints a horse from overlapping fills and thick lines, all in the one tint and placed in the
 * square frame, so it keeps its proportions in any box. TitleCardSprite paints this same art with
 * its own box and colour.
 */
#include <algorithm>

#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

// A galloping horse in profile, made of a few filled shapes.
SpriteArt HorseSprite() {
    return {[](SpritePen& pen, const SpriteBox& box, Color c) {
        const SquareFrame f(box);
        auto P = [&f](float x, float y) { return f.P(x, y); };
        const float r = f.r;
        pen.RectFilled(P(-0.55f, -0.2f), P(0.45f, 0.22f), c, r * 0.2f);  // body
        // The corners run in order round a convex outline, as the convex fill needs.
        const Vector2 neck[] = {P(0.25f, -0.15f), P(0.55f, -0.7f), P(0.78f, -0.58f), P(0.5f, 0.05f)};
        pen.ConvexPolyFilled(neck, 4, c);
        const Vector2 head[] = {P(0.52f, -0.78f), P(0.72f, -0.82f), P(1.0f, -0.45f), P(0.88f, -0.35f), P(0.62f, -0.5f)};
        pen.ConvexPolyFilled(head, 5, c);
        pen.TriangleFilled(P(0.58f, -0.78f), P(0.64f, -0.98f), P(0.7f, -0.8f), c);  // ear
        // Limb thickness follows the size but stops at 1.5, so legs stay visible in small icons: r
        // = 10 would give 1.1.
        const float t = std::max(1.5f, r * 0.11f);
        pen.Line(P(0.35f, 0.15f), P(0.75f, 0.45f), c, t);  // fore legs reaching
        pen.Line(P(0.75f, 0.45f), P(0.95f, 0.35f), c, t);
        pen.Line(P(0.2f, 0.15f), P(0.35f, 0.75f), c, t);
        pen.Line(P(-0.4f, 0.15f), P(-0.75f, 0.55f), c, t);  // hind legs
        pen.Line(P(-0.75f, 0.55f), P(-0.95f, 0.8f), c, t);
        pen.Line(P(-0.3f, 0.18f), P(-0.25f, 0.8f), c, t);
        pen.BezierCubic(P(-0.55f, -0.12f), P(-0.8f, -0.2f), P(-0.9f, 0.1f), P(-1.0f, 0.35f), c, t * 1.3f);  // tail
    }};
}
