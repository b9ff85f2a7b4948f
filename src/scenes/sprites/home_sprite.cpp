/*
 * Paints a house from two filled shapes in a square frame, so a wide box does not stretch it.
 */
#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

// A house: roof over walls.
SpriteArt HomeSprite() {
    return {[](SpritePen& pen, const SpriteBox& box, Color c) {
        const SquareFrame f(box);
        pen.TriangleFilled(f.P(0, -0.85f), f.P(0.85f, -0.05f), f.P(-0.85f, -0.05f), c);
        // The walls start at -0.1, above the roof's base at -0.05, so no gap shows.
        pen.RectFilled(f.P(-0.55f, -0.1f), f.P(0.55f, 0.8f), c);
    }};
}
