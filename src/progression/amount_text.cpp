#include "progression/amount_text.h"

#include "platform/gameservices.h"

// Cash reads the same on the leaderboard as on the cash label: one grouping for both.
std::string AmountText(int amount) { return ScoreDisplayText(amount); }
