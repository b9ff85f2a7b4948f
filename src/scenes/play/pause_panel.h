#pragma once
// The pause panel: resume, restart and home, over the dimmed ride.
#include "platform/ui.h"

class GameUI;

struct PausePanel {
    Button* resume = nullptr;
};

// Hidden; set as `ui`'s pause panel.
PausePanel BuildPausePanel(const Component* canvas, GameUI* ui);
