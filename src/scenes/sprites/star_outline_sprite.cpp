/*
 * Paints a star's outline by joining ten points on two alternating radii.
 */
#include <cmath>

#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

// The outline of the five-pointed star: an empty star of a rating.
SpriteArt StarOutlineSprite() {
    return {[](SpritePen& pen, const SpriteBox& box, Color c) {
        const SquareFrame f(box);
        Vector2 pts[11];
        for (int i = 0; i < 10; ++i) {
            const float a = -1.5707963f + static_cast<float>(i) * 0.6283185f;
            // Even points are tips and odd ones notches; i = 0 points straight up.
            const float k = (i % 2 == 0) ? 0.9f : 0.4f;
            pts[i] = f.P(std::cos(a) * k, std::sin(a) * k + 0.06f);
        }
        // Repeating the first point draws the closing edge from the last notch to the top tip.
        pts[10] = pts[0];
        pen.Polyline(pts, 11, c, std::max(2.0f, 3.0f * box.detailScale));
    }};
}
