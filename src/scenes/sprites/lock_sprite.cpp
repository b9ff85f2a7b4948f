/*
 * Paints a padlock as a rounded rectangle with a half ring above it.
 */
#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

// A padlock: the body and its shackle.
SpriteArt LockSprite() {
    return {[](SpritePen& pen, const SpriteBox& box, Color c) {
        const SquareFrame f(box);
        pen.RectFilled(f.P(-0.6f, -0.05f), f.P(0.6f, 0.85f), c, f.r * 0.12f);
        // Angles from pi to two pi cover the upper half, since y runs down.
        pen.Arc(f.P(0, -0.1f), f.r * 0.38f, 3.14159f, 6.28318f, 12, c, f.r * 0.16f);
    }};
}
