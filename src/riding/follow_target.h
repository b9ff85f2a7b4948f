#pragma once
#include "platform/math.h"
#include "platform/objects.h"

// Keeps its object at a fixed world offset from a target; the rotation is left alone.
class FollowTarget : public Component {
public:
    Ref<GameObject> target;
    Vector3 offset{0.0f, 7.5f, 0.0f};

    // After every per-frame step, so it sees where the target ended up this frame.
    void LateUpdate() override { transform().SetPosition(target->transform().position() + offset); }
};
