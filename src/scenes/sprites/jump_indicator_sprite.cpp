#include "platform/sprite_library.h"
#include "scenes/sprites/game_sprites.h"

// The jump guide's ring in the world, made to be read from the saddle and the camera behind it.
SpriteArt JumpIndicatorSprite() {
    SpriteArt art;
    art.worldSize = 1.8f;
    return art;
}
