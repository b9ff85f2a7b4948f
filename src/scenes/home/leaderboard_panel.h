#pragma once
// The leaderboard panel: ten rows of names and scores, the player's own name and score, and a
// close button. It starts hidden; showing it loads the scores afresh.
#include "platform/objects.h"

class Button;
class GPGSManager;

struct LeaderboardPanel {
    GameObject* root = nullptr;
    GPGSManager* manager = nullptr;
    Button* close = nullptr;
};

LeaderboardPanel BuildLeaderboardPanel(const Component* canvas);
