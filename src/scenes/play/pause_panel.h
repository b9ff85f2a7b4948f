#pragma once
// The pause panel: resume, sound settings, restart and home, over the dimmed ride.
#include "platform/objects.h"

class Button;
class GameUI;

struct PausePanel {
    Button* resume = nullptr;
    Button* sound = nullptr;  // opens the sound settings over the pause panel
};

// Hidden; set as `ui`'s pause panel.
PausePanel BuildPausePanel(const Component* canvas, GameUI* ui);
