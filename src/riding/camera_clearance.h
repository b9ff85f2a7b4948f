#pragma once
#include <cstdint>

#include "platform/objects.h"

class CameraTarget;

// Keeps the ride camera out of scenery: after the follower has placed it, the line from the framed
// point back to the camera is swept as a small ball, and the camera is pulled in in front of
// whatever that line meets (the ring's boundary, say), still looking at the framed point.
class CameraClearance : public Component {
public:
    // Layers (bit n for layer n) that the camera must stay out of.
    uint32_t sceneryLayers = 0;
    // Radius of the ball swept, and how far in front of the scenery the camera stops.
    float radius = 0.3f;
    float margin = 0.2f;
    // The nearest the camera comes to the framed point.
    float closest = 1.5f;

    void LateUpdate() override;

private:
    Ref<CameraTarget> target;
};
