#pragma once
// The dressed rider's limbs (scene art), and its two poses: sitting in the saddle, leaning a little
// into the ride with the hands at the reins, or standing on its feet with the arms down. The
// figure is built sitting; a rider on foot is set standing, with its root `kStandingHeight` above
// the ground its soles are on.
#include "platform/objects.h"

class RiderFigure : public Component {
public:
    static constexpr float kStandingHeight = 0.50f;

    Ref<GameObject> torso, reins;
    Ref<GameObject> arms[2], hands[2], thighs[2], boots[2];  // left, right

    void SetStanding(bool standing);
    bool standing() const { return standing_; }

private:
    bool standing_ = false;
};
