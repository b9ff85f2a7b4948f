#pragma once
// Identifiers issued by the game-services console. They ship in the game's configuration file.
#include <string>

class GPGSIds {
public:
    // The one leaderboard: the player's cash balance.
    static const std::string& leaderboard_high_score();
};
