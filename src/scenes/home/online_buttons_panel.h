#pragma once
// The main menu's two buttons for the leaderboard and the rating panels, beside the cash. They are built before
// the panels (so a shown panel covers them) and told what to open once the panels exist.
#include "platform/objects.h"

class Button;

struct OnlineButtonsPanel {
    Button* leaderboard = nullptr;
    Button* rate = nullptr;
};

OnlineButtonsPanel BuildOnlineButtonsPanel(const Component* canvas);
