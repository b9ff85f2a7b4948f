#pragma once
#include "platform/objects.h"

// Pins the chosen world coordinates of its object to 0 (not to where they started).
class LockAxis : public Component {
public:
    bool LockX = true;
    bool LockY = false;
    bool LockZ = false;

    void Update() override {
        Vector3 p = transform().position();
        if (LockX) p.x = 0.0f;
        if (LockY) p.y = 0.0f;
        if (LockZ) p.z = 0.0f;
        transform().SetPosition(p);
    }
};
