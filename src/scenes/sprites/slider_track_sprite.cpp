/*
 * Paints the track over the whole box rather than in a square frame, with the marks sized from the
 * height, so a longer slider keeps its arrows in shape.
 */
#include <algorithm>

#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

// A rounded track with a centre mark and arrows at its ends.
SpriteArt SliderTrackSprite() {
    return {[](SpritePen& pen, const SpriteBox& box, Color c) {
        const float h = box.height();
        const Vector2 m = box.centre();
        // A corner radius of half the height makes the ends round.
        pen.RectFilled(box.min, box.max, c, h * 0.5f);
        // Marks are twice as opaque as the track, capped at 1: 0.4 gives 0.8, 0.6 gives 1.
        const Color mark{1, 1, 1, std::min(1.0f, c.a * 2.0f)};
        pen.Line({m.x, box.min.y + h * 0.25f}, {m.x, box.max.y - h * 0.25f}, mark, std::max(2.0f, h * 0.04f));
        const float a = h * 0.18f;
        pen.TriangleFilled({box.min.x + h * 0.25f, m.y}, {box.min.x + h * 0.25f + a, m.y - a},
                           {box.min.x + h * 0.25f + a, m.y + a}, mark);
        pen.TriangleFilled({box.max.x - h * 0.25f, m.y}, {box.max.x - h * 0.25f - a, m.y + a},
                           {box.max.x - h * 0.25f - a, m.y - a}, mark);
    }};
}
