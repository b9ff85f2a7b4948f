/*
 * Paints a coin from back to front, each circle covering part of the last. Rim and ring are darker
 * shades of the tint, whose alpha also scales the shadow's.
 */
#include <algorithm>

#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

// A coin: shadow, darker rim, face and a stamped inner ring.
SpriteArt CoinSprite() {
    return {[](SpritePen& pen, const SpriteBox& box, Color c) {
        const SquareFrame f(box);
        pen.CircleFilled({f.m.x, f.m.y + 2 * box.detailScale}, f.r, {0, 0, 0, 0.3f * c.a});
        pen.CircleFilled(f.m, f.r, Shade(c, 0.7f));
        pen.CircleFilled(f.m, f.r * 0.86f, c);
        pen.Circle(f.m, f.r * 0.6f, Shade(c, 0.65f), std::max(1.0f, f.r * 0.1f));
    }};
}
