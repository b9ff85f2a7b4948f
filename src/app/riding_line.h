#pragma once
// The line a rider takes to the next hurdle: straight at its approach line from afar, curving onto
// it so that the horse meets it pointing along it, and, when the horse has passed the hurdle's plane
// without jumping it, out along the line and round again. The autopilot and the simulated human
// both ride it; each decides for itself how well it follows it.
#include "platform/math.h"
#include "platform/objects.h"

class RidingLine {
public:
    // The flat direction to ride in now, from `horse` towards the approach line of `hurdle` at the
    // take-off distance `approach`.
    Vector3 Direction(const Transform& hurdle, Vector3 horse, bool airborne, float approach);
    // A jump was taken at this hurdle; a jump that lands beside it does not count.
    void Jumped(GameObject* hurdle) { jumped = hurdle; }
    bool HasJumped(const GameObject* hurdle) const { return jumped.get() == hurdle; }

    // Where the horse is against the hurdle: along its approach line (positive in front of it) and
    // across it.
    static float Along(const Transform& hurdle, Vector3 horse);
    static float Across(const Transform& hurdle, Vector3 horse);
    // Signed turn (degrees, positive to the right) from a heading to a flat direction.
    static float TurnTo(Vector3 forward, Vector3 direction);

private:
    Ref<GameObject> jumped;
    // Set when the horse is on the wrong side of the target and must swing round first.
    bool swinging = false;
};
