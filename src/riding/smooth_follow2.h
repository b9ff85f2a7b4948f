#pragma once
#include "platform/objects.h"

// A follower that trails (or leads) any object at its own offset, smoothing position and rotation.
class SmoothFollow2 : public Component {
public:
    Ref<GameObject> target;
    float distance = 3.0f;
    float height = 3.0f;
    float damping = 5.0f;
    bool smoothRotation = true;
    bool followBehind = true;
    float rotationDamping = 10.0f;

    void Update() override;
};
