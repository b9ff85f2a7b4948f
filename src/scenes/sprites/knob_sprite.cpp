/*
 * Paints a knob as four stacked circles, from back to front, so the order of the calls matters.
 */
#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

// A round knob: shadow, darker rim, face and a highlight.
SpriteArt KnobSprite() {
    return {[](SpritePen& pen, const SpriteBox& box, Color c) {
        const SquareFrame f(box);
        pen.CircleFilled({f.m.x, f.m.y + 2 * box.detailScale}, f.r, {0, 0, 0, 0.3f * c.a});
        // The full-size dark disc stays visible as a rim because the face above it has 0.86 of its
        // radius.
        pen.CircleFilled(f.m, f.r, Shade(c, 0.7f));
        pen.CircleFilled(f.m, f.r * 0.86f, c);
        pen.CircleFilled(f.P(-0.2f, -0.25f), f.r * 0.3f, {1, 1, 1, 0.25f * c.a});
    }};
}
