#pragma once
// The game's pictures for widgets (Image::sprite) and world sprites (SpriteRenderer::sprite), one
// file each in this folder; RegisterGameSprites puts them into the SpriteLibrary by name.
#include "platform/sprite_library.h"

void RegisterGameSprites();

// Sky over a meadow with a rail fence, for the home and loading screens; the colour is the meadow's.
SpriteArt MeadowBackdropSprite(float horizon, bool dusk);
SpriteArt SliderTrackSprite();
SpriteArt SteerButtonSprite();
SpriteArt KnobSprite();
SpriteArt CoinSprite();
SpriteArt ArrowSprite(float direction);  // -1 left, 1 right
SpriteArt CoursePlanSprite();            // the ride's course plan, from CoursePlan::instance
SpriteArt PlanFenceSprite(int index);    // the bar of the plan's fence `index`, at its angle
SpriteArt PlanHorseSprite();             // the horse's arrow on the plan, along its heading
SpriteArt PlaySprite(bool toEnd);        // toEnd: with the bar of "next"
SpriteArt PauseSprite();
SpriteArt CheckSprite();
SpriteArt StarSprite();
SpriteArt StarOutlineSprite();
SpriteArt LockSprite();
SpriteArt HomeSprite();
SpriteArt RestartSprite();
SpriteArt HorseSprite();
SpriteArt JumpIndicatorSprite();
// A chapter card: sky over ground of the tint's colour, with a fence.
SpriteArt ChapterCardSprite();
// The title picture; only the tint's alpha is used.
SpriteArt TitleCardSprite();
// Frame `lit` (0 to 7) of the loading indicator: "spinner_0" to "spinner_7".
SpriteArt SpinnerSprite(int lit);
