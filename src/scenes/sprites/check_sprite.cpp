/*
 * Draws a tick as one stroke through three points, its width growing with the frame but never
 * under 2, so that small ticks stay visible.
 */
#include <algorithm>

#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

SpriteArt CheckSprite() {
    return {[](SpritePen& pen, const SpriteBox& box, Color c) {
        const SquareFrame f(box);
        const Vector2 pts[] = {f.P(-0.7f, 0.0f), f.P(-0.2f, 0.5f), f.P(0.75f, -0.6f)};
        pen.Polyline(pts, 3, c, std::max(2.0f, f.r * 0.28f));
    }};
}
