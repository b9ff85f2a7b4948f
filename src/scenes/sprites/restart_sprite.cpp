/*
 * Paints an open ring with an arrowhead.
 */
#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

// A circling arrow.
SpriteArt RestartSprite() {
    return {[](SpritePen& pen, const SpriteBox& box, Color c) {
        const SquareFrame f(box);
        // The sweep is 5 of about 6.28 radians; the gap falls on the left, by the arrowhead.
        pen.Arc(f.m, f.r * 0.62f, -2.4f, 2.6f, 20, c, f.r * 0.2f);
        pen.TriangleFilled(f.P(-0.95f, -0.55f), f.P(-0.2f, -0.6f), f.P(-0.55f, 0.05f), c);
    }};
}
