#pragma once
// The ride display along the top: cash, penalties, hurdles and time left, and the pause button.
#include "platform/objects.h"

class Button;
class CoursePlan;
class GameUI;

struct RideDisplayPanel {
    Button* pause = nullptr;
    CoursePlan* plan = nullptr;
};

// Fills the display's labels into `ui`.
RideDisplayPanel BuildRideDisplayPanel(const Component* canvas, GameUI* ui);
