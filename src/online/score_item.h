#pragma once
// One row of the leaderboard panel: a player's name and score. The panel fills it; it does nothing
// of its own.
#include "platform/objects.h"

class Text;

class ScoreItem : public Component {
public:
    Ref<Text> nameLabel;
    Ref<Text> scoreLabel;
};
