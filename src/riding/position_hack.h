#pragma once
#include "platform/objects.h"

// Holds its object at the height it had on its first frame.
class PositionHack : public Component {
public:
    float y = 0.0f;

    void Start() override { y = transform().position().y; }
    void Update() override {
        const Vector3 p = transform().position();
        transform().SetPosition({p.x, y, p.z});
    }
};
