#pragma once
// A rider in the stable's showcase: in the saddle of the selected horse while that horse is shown,
// and on its feet at `standAt`, facing `standFacing`, while it is not (the rider panel shows the
// rider without the horse). The pose follows each frame, so every panel that shows or hides the
// horse gets the right one without knowing of it.
#include <vector>

#include "platform/math.h"
#include "platform/objects.h"

class StableRider : public Component {
public:
    std::vector<Ref<GameObject>> horses;  // in the stable's order; each has a "Saddle" child
    Vector3 standAt;                      // on the ground
    Quaternion standFacing = Quaternion::identity();

    void LateUpdate() override;
};
