#pragma once
// `clearround --leaderboard`: the leaderboard as the game's client sees it (the ten top rows with
// the players' names, and the player's own entry), printed instead of riding.
#include <string>

#include "app/game_setup.h"

class BoardListing {
public:
    // Signs in, loads the page and the names, and returns the text to print; waits at most a few
    // seconds of real time for the answers.
    static std::string Show(GameSetup& game);
};
