#pragma once
// The panel of a won ride: time taken, penalties and cash earned; home, restart, replay and next.
#include "platform/objects.h"

class Button;
class GameUI;
class RideReplay;

struct LevelCompletePanel {
    Button* next = nullptr;
};

// Hidden until it shows itself; set as `ui`'s level-complete panel.
LevelCompletePanel BuildLevelCompletePanel(const Component* canvas, GameUI* ui, RideReplay* replay);
