/*
 * Paints a solid star from ten points on two alternating radii.
 */
#include <cmath>

#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

// A five-pointed star: five tips around a pentagon.
SpriteArt StarSprite() {
    return {[](SpritePen& pen, const SpriteBox& box, Color c) {
        const SquareFrame f(box);
        Vector2 pts[10];
        for (int i = 0; i < 10; ++i) {
            const float a = -1.5707963f + static_cast<float>(i) * 0.6283185f;
            const float k = (i % 2 == 0) ? 0.95f : 0.42f;
            pts[i] = f.P(std::cos(a) * k, std::sin(a) * k + 0.06f);
        }
        // A star is not convex, so it is filled in convex pieces: a triangle for each tip, then
        // the pentagon between the notches. Tip 0 joins points 1 and 9.
        for (int i = 0; i < 10; i += 2) pen.TriangleFilled(pts[i], pts[(i + 1) % 10], pts[(i + 9) % 10], c);
        const Vector2 inner[5] = {pts[1], pts[3], pts[5], pts[7], pts[9]};
        pen.ConvexPolyFilled(inner, 5, c);
    }};
}
