/*
 * Fills a triangle pointing along x by the sign of `d`: 1 puts the tip at 0.75 and the base at
 * -0.55, and -1 mirrors both.
 */
#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

SpriteArt ArrowSprite(float d) {
    return {[d](SpritePen& pen, const SpriteBox& box, Color c) {
        const SquareFrame f(box);
        pen.TriangleFilled(f.P(0.75f * d, 0), f.P(-0.55f * d, -0.8f), f.P(-0.55f * d, 0.8f), c);
    }};
}
