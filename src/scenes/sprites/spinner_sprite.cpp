#include <cmath>

#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

// Eight dots round a circle, one bright and the ones before it fading: frame `lit` of a turning
// loading indicator.
SpriteArt SpinnerSprite(int lit) {
    return {[lit](SpritePen& pen, const SpriteBox& box, Color c) {
        const SquareFrame f(box);
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * 0.785398f;
            const int behind = (lit - i + 8) % 8;
            const float fade = behind == 0 ? 1.0f : 0.2f + 0.5f * static_cast<float>(8 - behind) / 8.0f;
            pen.CircleFilled(f.P(0.72f * std::sin(a), -0.72f * std::cos(a)), f.r * 0.16f, WithAlpha(c, c.a * fade));
        }
    }};
}
