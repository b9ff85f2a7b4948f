#pragma once
// A player's hands on the home scene, for headless runs and tests: it reads which panel is on
// screen and taps its way to a level (closing the tutorial and any dialog, paging the stable to the
// wanted horse and rider, paging the chapters, tapping the level), as a player would. It acts only
// through the input queue. It stops, saying why, where a player would be stuck: a rider not owned,
// a locked chapter or level.
#include <string>

#include "platform/objects.h"

class InputSystem;

class MenuPilot : public Component {
public:
    int chapter = 1;
    int level = 1;
    int horse = 0;
    int rider = 0;

    // Set when it cannot go on; the reason reads as a sentence.
    bool stuck = false;
    std::string why;

    void Start() override;
    void Update() override;

private:
    bool TapIfShown(const char* panel, const char* widget);
    void Stop(std::string reason);

    InputSystem* input = nullptr;
    int cooldown = 0;  // frames until the next tap, so the event system sees each on its own
};
