/*
 * Hands out the leaderboard identifier by reference from the game configuration.
 */
#include "online/gpgs_ids.h"

#include "shell/game_config.h"

const std::string& GPGSIds::leaderboard_high_score() { return GameConfig::Get().leaderboardId; }
