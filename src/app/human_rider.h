#pragma once
// A simulated person at the keyboard, to show that a course can be won by hand. It sees what the
// screen shows (the horse, the next fence and its approach line, the colour of the guide's ring) a
// reaction delay late, and acts through keys only: Return to start, W and S for the gears, Left and
// Right held to steer, Space to jump. Its reaction delays and its small errors of aim and timing
// are drawn from a generator seeded with `seed`, so a ride can be repeated.
#include <cstdint>
#include <deque>
#include <random>

#include "app/riding_line.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/objects.h"

class Locomotion;
class InputSystem;

class HumanRider : public Component {
public:
    uint32_t seed = 1;
    // Each reaction takes a delay drawn from this range, times reactionScale.
    float reactionMin = 0.18f;
    float reactionMax = 0.30f;
    float reactionScale = 1.0f;
    // Its aim at each fence is off by up to this many degrees, and its jumps early or late by a
    // spread of this many seconds.
    float aimError = 3.0f;
    float timingError = 0.04f;
    int cruiseGear = 3;
    int turnGear = 2;

    void Start() override;
    void Update() override;

private:
    // What the screen showed at one moment.
    struct Sight {
        float time = 0;
        Vector3 position, forward;
        float yawRate = 0;  // degrees per second, positive to the right
        float speed = 0;
        bool airborne = false;
        int gear = 0;
        bool green = false;
        GameObject* target = nullptr;
    };

    float Reaction();
    float Gauss(float spread);
    const Sight& SeenAgo(float delay) const;
    void Hold(KeyCode key, bool down);
    void Tap(KeyCode key);
    void ReleaseAll();
    void Steer(const Sight& seen, const Transform& hurdle, float approach, float now);

    InputSystem* input = nullptr;
    std::mt19937 dice;
    Ref<GameObject> horse;
    Ref<Locomotion> locomotion;
    Ref<GameObject> startButton;
    std::deque<Sight> sights;
    RidingLine line;

    bool held[static_cast<int>(KeyCode::Count)] = {};
    KeyCode tapped = KeyCode::None;  // let go on the next frame
    float startSeen = -1;
    float startAt = -1;
    float nextGearAt = 0;
    float nextSteerAt = 0;
    float steerDelay = 0.24f;
    int steerKey = 0;  // -1 Left, +1 Right, 0 none
    int wantedGear = 0;
    GameObject* aimedAt = nullptr;
    float aimBias = 0;
    // The fence whose green was seen, and when Space goes down for it.
    GameObject* greenFor = nullptr;
    float jumpAt = -1;
    bool lastGreen = false;
    float lastYaw = 0;
};
