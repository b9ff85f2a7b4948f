#pragma once
#include "platform/math.h"
#include "platform/objects.h"

// Points the way to the next fence while it is out of sight. After a fence the camera looks along
// the horse, and the next fence often lies to one side, beyond the screen's edge: an arrow at that
// edge shows which way to turn towards where the horse must go next (`ApproachLine::Aim`: the
// approach line while the horse is not yet on it, the fence once it is in the lane), while that
// lies more than `showWithin` degrees off the horse's heading. Hidden while the horse is on the
// line, so that it never contradicts the ring; hidden too when there is no fence to ride at and
// once the ride has ended.
class TurnCue : public Component {
public:
    Ref<GameObject> left, right;
    float showWithin = 45.0f;
    // -1 to turn left, +1 to turn right, 0 when `point` lies within `within` degrees of the heading.
    static int SideFor(Vector3 position, Vector3 forward, Vector3 point, float within);
    // The side for a horse riding at the fence of `hurdle`: 0 while it is on the fence's line.
    static int SideTowards(const Transform& hurdle, Vector3 position, Vector3 forward, float within);

    void LateUpdate() override;

private:
    int shown = 2;  // none yet
};
