/*
 * Paints a triangle pointing right, with an optional bar.
 */
#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

SpriteArt PlaySprite(bool toEnd) {
    return {[toEnd](SpritePen& pen, const SpriteBox& box, Color c) {
        const SquareFrame f(box);
        pen.TriangleFilled(f.P(-0.5f, -0.7f), f.P(0.7f, 0), f.P(-0.5f, 0.7f), c);
        // The bar starts at 0.72, just past the triangle's tip at 0.7, so they stay apart.
        if (toEnd) pen.RectFilled(f.P(0.72f, -0.7f), f.P(0.95f, 0.7f), c);
    }};
}
