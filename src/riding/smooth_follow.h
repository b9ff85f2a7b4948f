#pragma once
#include "platform/objects.h"
#include "riding/camera_target.h"

// The ride camera: trails whichever camera target is active, smoothing only its turn and height.
class SmoothFollow : public Component {
public:
    void FixedUpdate() override;

private:
    Ref<CameraTarget> target;
};
