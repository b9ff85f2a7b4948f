#pragma once
#include "platform/objects.h"

// Spins its body with torque from the two input axes.
class PlayerController : public Component {
public:
    float Speed = 0.0f;  // torque gain

    void Update() override;
};
