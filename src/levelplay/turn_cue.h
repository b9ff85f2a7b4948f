#pragma once
#include "platform/math.h"
#include "platform/objects.h"

// Points the way to the next fence while it is out of sight. After a fence the camera looks along
// the horse, and the next fence often lies to one side, beyond the screen's edge: an arrow at that
// edge shows which way to turn, until the start of the fence's approach line is within
// `showWithin` degrees of the horse's heading. Hidden when there is no fence to ride at and once
// the ride has ended.
class TurnCue : public Component {
public:
    Ref<GameObject> left, right;
    float showWithin = 45.0f;
    // Where along the fence's approach line (its local +x, from where it is ridden) the cue aims.
    static constexpr float kAimAhead = 6.0f;

    // -1 to turn left, +1 to turn right, 0 when `point` lies within `within` degrees of the heading.
    static int SideFor(Vector3 position, Vector3 forward, Vector3 point, float within);

    void LateUpdate() override;

private:
    int shown = 2;  // none yet
};
