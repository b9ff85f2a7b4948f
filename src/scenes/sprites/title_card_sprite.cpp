#include <algorithm>

#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

// The title picture: the meadow in its own colours with a horse clearing a rail in the middle.
// Only the alpha of the tint is used, so the picture can fade without changing colour.
SpriteArt TitleCardSprite() {
    const SpriteArt meadow = MeadowBackdropSprite(0.6f, false);
    const SpriteArt horse = HorseSprite();
    return {[meadow, horse](SpritePen& pen, const SpriteBox& box, Color c) {
        const float a = c.a;
        meadow.paint(pen, box, {0.33f, 0.58f, 0.24f, a});
        const Vector2 m = box.centre();
        const float s = std::min(box.width(), box.height()) * 0.22f;
        // The fence: two striped wings and a bar.
        const Color white{0.95f, 0.95f, 0.93f, a}, red{0.82f, 0.14f, 0.12f, a};
        const float groundY = m.y + s * 1.25f;
        for (float side : {-1.0f, 1.0f})
            pen.RectFilled({m.x + side * s * 1.3f - s * 0.06f, groundY - s * 0.9f}, {m.x + side * s * 1.3f + s * 0.06f, groundY},
                           white);
        pen.RectFilled({m.x - s * 1.3f, groundY - s * 0.62f}, {m.x + s * 1.3f, groundY - s * 0.52f}, red);
        SpriteBox over{{m.x - s, m.y - s * 1.2f}, {m.x + s, m.y + s * 0.8f}, box.detailScale};
        horse.paint(pen, over, {0.36f, 0.22f, 0.11f, a});
    }, 1.0f, true};  // sky and meadow cover the box
}
