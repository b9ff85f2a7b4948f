#include <algorithm>

#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

// A chapter's card: sky over ground of the tint's colour, with a striped fence in front; drawn
// wholly inside its box.
SpriteArt ChapterCardSprite() {
    return {[](SpritePen& pen, const SpriteBox& box, Color c) {
        const float w = box.width(), h = box.height();
        const float horizon = box.min.y + h * 0.55f;
        const Color skyTop{0.36f, 0.58f, 0.86f, c.a}, skyLow{0.78f, 0.87f, 0.95f, c.a};
        pen.RectGradient(box.min, {box.max.x, horizon}, skyTop, skyTop, skyLow, skyLow);
        pen.RectGradient({box.min.x, horizon}, box.max, Shade(c, 1.1f), Shade(c, 1.1f), Shade(c, 0.7f), Shade(c, 0.7f));
        // A fence in the middle of the field: two wings and a red and white bar.
        const Vector2 m{box.centre().x, horizon + h * 0.2f};
        const Color white{0.95f, 0.95f, 0.93f, c.a}, red{0.82f, 0.14f, 0.12f, c.a};
        for (float side : {-1.0f, 1.0f})
            pen.RectFilled({m.x + side * w * 0.2f - w * 0.012f, m.y - h * 0.16f}, {m.x + side * w * 0.2f + w * 0.012f, m.y},
                           white);
        pen.RectFilled({m.x - w * 0.2f, m.y - h * 0.11f}, {m.x, m.y - h * 0.085f}, red);
        pen.RectFilled({m.x, m.y - h * 0.11f}, {m.x + w * 0.2f, m.y - h * 0.085f}, white);
    }};
}
