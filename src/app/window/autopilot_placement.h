#pragma once
// `--autopilot` in a window: puts the autopilot (or, with `--autopilot=human`, the simulated
// human) into the first ride once its scene is running.
#include <cstdint>

class AutopilotPlacement {
public:
    AutopilotPlacement(bool wanted, bool human, uint32_t seed) : pending_(wanted), human_(human), seed_(seed) {}
    // After every frame; places the rider once.
    void AfterFrame();

private:
    bool pending_;
    bool human_;
    uint32_t seed_;
};
