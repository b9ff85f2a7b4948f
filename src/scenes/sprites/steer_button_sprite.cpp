#include <algorithm>

#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

// A round button with a light rim and a drop shadow.
SpriteArt SteerButtonSprite() {
    return {[](SpritePen& pen, const SpriteBox& box, Color c) {
        const SquareFrame f(box);
        pen.CircleFilled({f.m.x, f.m.y + 2 * box.detailScale}, f.r, {0, 0, 0, 0.25f * c.a});
        pen.CircleFilled(f.m, f.r, c);
        pen.Circle(f.m, f.r * 0.94f, {1, 1, 1, std::min(1.0f, c.a * 1.6f)}, std::max(2.0f, f.r * 0.05f));
    }};
}
