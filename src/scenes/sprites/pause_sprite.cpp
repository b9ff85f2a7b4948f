/*
 * Paints two upright bars, mirrored about the centre of a square frame, with corner rounding that
 * scales with the picture.
 */
#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

SpriteArt PauseSprite() {
    return {[](SpritePen& pen, const SpriteBox& box, Color c) {
        const SquareFrame f(box);
        pen.RectFilled(f.P(-0.6f, -0.7f), f.P(-0.15f, 0.7f), c, f.r * 0.08f);
        pen.RectFilled(f.P(0.15f, -0.7f), f.P(0.6f, 0.7f), c, f.r * 0.08f);
    }};
}
