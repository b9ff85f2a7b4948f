#pragma once
// The pictures widgets and world sprites name, registered by the game.
#include <functional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/sprite_pen.h"

struct SpriteArt {
    // Draws the picture of an Image; empty draws the plain rounded panel of its colour.
    std::function<void(SpritePen&, const SpriteBox&, Color)> paint;
    // World units across a SpriteRenderer of this picture at scale 1.
    float worldSize = 1;
    // Paints every pixel of its box when its tint is opaque: what lies under it is not drawn.
    bool opaque = false;
};

// The pictures Image::sprite and SpriteRenderer::sprite name. The game fills it; the backends draw
// what they find and a plain panel (or a world size of 1) for a name nobody registered.
class SpriteLibrary {
public:
    // Registers the picture of a name, replacing any earlier one.
    static void Register(std::string name, SpriteArt art);
    static const SpriteArt* Find(const std::string& name);
    static std::vector<std::string> Names();
    static void Clear();
};
