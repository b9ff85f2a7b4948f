#pragma once
#include "platform/math.h"
#include "platform/objects.h"

// Marks an object the ride camera can follow and carries how the camera frames it.
class CameraTarget : public Component {
public:
    Vector3 lookOffset{0, 0, 0};
    float distance = 1.0f;
    float height = 1.0f;
    float rotationDamping = 2.0f;
    float heightDamping = 2.0f;

    Vector3 eulerAngles() const { return transform().eulerAngles(); }
    // The offset is in world axes on purpose: a rolling or pitching horse must not swing the
    // framed point around with it.
    Vector3 position() const { return transform().position() + lookOffset; }
};
