/*
 * Works out, in plan, how a horse stands to the line of a fence. Of takes the line from the
 * hurdle's transform, Along and Across split a position into distance before the fence and offset
 * to the side, and Holds and Aim judge from these.
 */
#include "levelplay/approach_line.h"

#include <cmath>

#include "platform/objects.h"

ApproachLine ApproachLine::Of(const Transform& hurdle) {
    ApproachLine line;
    const Vector3 p = hurdle.position();
    line.fence = {p.x, 0, p.z};
    const Vector3 r = hurdle.right();
    const Vector3 flat{r.x, 0, r.z};
    // A right axis that points straight up has no flat direction; back then keeps its default, +x.
    if (flat.sqrMagnitude() > 1e-8f) line.back = flat.normalized();
    return line;
}

float ApproachLine::Along(Vector3 p) const { return (p.x - fence.x) * back.x + (p.z - fence.z) * back.z; }

float ApproachLine::Across(Vector3 p) const {
    // With +z forward and +x right, the right of a heading (x, z) is (z, -x).
    const Vector3 ride = RideDirection();
    return (p.x - fence.x) * ride.z - (p.z - fence.z) * ride.x;
}

float ApproachLine::HeadingOff(Vector3 forward) const {
    const Vector3 ride = RideDirection();
    // No flat heading counts as fully off the line, so Holds is false.
    if (forward.x * forward.x + forward.z * forward.z < 1e-8f) return 180.0f;
    const float a = std::atan2(forward.x, forward.z) * Mathf::Rad2Deg;
    const float b = std::atan2(ride.x, ride.z) * Mathf::Rad2Deg;
    return std::fabs(Mathf::DeltaAngle(a, b));
}

bool ApproachLine::Holds(Vector3 position, Vector3 forward) const {
    return Along(position) > 0.0f && std::fabs(Across(position)) < kCorridor && HeadingOff(forward) < kHeading;
}

Vector3 ApproachLine::Aim(Vector3 position) const {
    const float along = Along(position);
    if (along > 0.0f && along <= kStart && std::fabs(Across(position)) < kCorridor) return fence;
    // From 20 in front this gives 13, from 3 or from behind the fence 8.
    return PointAt(Mathf::Clamp(along, kJoinNearest, kStart));
}
