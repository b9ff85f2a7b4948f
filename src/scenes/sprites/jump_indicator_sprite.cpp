#include "scenes/sprites/game_sprites.h"

// The jump guide's ring in the world, made to be read from the saddle and the camera behind it.
SpriteArt JumpIndicatorSprite() {
    SpriteArt art;
    art.worldSize = 2.5f;
    return art;
}
