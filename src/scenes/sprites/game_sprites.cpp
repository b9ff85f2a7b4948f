/*
 * Binds the names that scenes ask for to pictures built by factory functions. A factory runs once
 * per registration here, and the art it returns gets its box and tint later, when it is painted.
 * That is why one picture can serve several names, as KnobSprite does for "circle", "knob" and
 * "slider_knob".
 */
#include "scenes/sprites/game_sprites.h"

#include <string>

#include "levelplay/course_plan.h"
#include "platform/sprite_library.h"

void RegisterGameSprites() {
    // The first argument places the horizon as a share of the height from the top: 0.58 leaves 58%
    // sky.
    SpriteLibrary::Register("home_background", MeadowBackdropSprite(0.58f, false));
    SpriteLibrary::Register("loading_background", MeadowBackdropSprite(0.62f, true));
    SpriteLibrary::Register("slider_background", SliderTrackSprite());
    SpriteLibrary::Register("steer_button", SteerButtonSprite());
    SpriteLibrary::Register("circle", KnobSprite());
    SpriteLibrary::Register("knob", KnobSprite());
    SpriteLibrary::Register("slider_knob", KnobSprite());
    SpriteLibrary::Register("coin", CoinSprite());
    SpriteLibrary::Register("arrow_left", ArrowSprite(-1));
    SpriteLibrary::Register("arrow_right", ArrowSprite(1));
    SpriteLibrary::Register("course_plan", CoursePlanSprite());
    SpriteLibrary::Register("plan_horse", PlanHorseSprite());
    // The index is fixed when the art is built, so each possible fence needs its own name, from
    // "plan_fence_0" to kMaxFences - 1.
    for (int i = 0; i < CoursePlan::kMaxFences; ++i) SpriteLibrary::Register("plan_fence_" + std::to_string(i), PlanFenceSprite(i));
    SpriteLibrary::Register("play", PlaySprite(false));
    SpriteLibrary::Register("next", PlaySprite(true));
    SpriteLibrary::Register("pause", PauseSprite());
    SpriteLibrary::Register("check", CheckSprite());
    SpriteLibrary::Register("star", StarSprite());
    SpriteLibrary::Register("star_filled", StarSprite());
    SpriteLibrary::Register("star_empty", StarOutlineSprite());
    SpriteLibrary::Register("trophy", StarSprite());
    SpriteLibrary::Register("lock", LockSprite());
    SpriteLibrary::Register("home", HomeSprite());
    SpriteLibrary::Register("restart", RestartSprite());
    SpriteLibrary::Register("gear", RestartSprite());
    SpriteLibrary::Register("horse", HorseSprite());
    SpriteLibrary::Register("horse_icon", HorseSprite());
    SpriteLibrary::Register("jump_indicator", JumpIndicatorSprite());
    SpriteLibrary::Register("title_card", TitleCardSprite());
    SpriteLibrary::Register("chapter_card", ChapterCardSprite());
    // The count must match the eight dots SpinnerSprite draws; stepping through the names in order
    // turns the ring.
    for (int i = 0; i < 8; ++i) SpriteLibrary::Register("spinner_" + std::to_string(i), SpinnerSprite(i));
}
