#pragma once
// The panel of a lost ride: the ride's penalties against the allowance; home, replay and restart.
#include "platform/objects.h"

class Button;
class GameUI;
class RideReplay;

struct LevelFailPanel {
    Button* retry = nullptr;
};

// Hidden until it shows itself; set as `ui`'s level-fail panel.
LevelFailPanel BuildLevelFailPanel(const Component* canvas, GameUI* ui, RideReplay* replay);
