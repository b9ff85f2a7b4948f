#pragma once
// The level panel: ten buttons for the levels of the chosen chapter. Each time the panel opens it
// marks which levels are open and selects the highest open one, the next to play.
//
// Every level button has at least three children: 0 marks the selected level, 1 is shown while the
// level is open, 2 while it is locked.
#include <vector>

#include "platform/objects.h"

class Button;

class LevelSelection : public Component {
public:
    std::vector<Ref<Button>> levelButtons;  // level 1 first

    // Moves the selection marker to the level and starts it at once.
    void SetLevel(int levelNumber);
    // Starts the level already selected.
    void PlayLevel();

    void OnEnable() override;

private:
    void Mark(bool shown);
};
