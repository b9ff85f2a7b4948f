#include "app/riding_line.h"

#include <cmath>

namespace {
// How the wanted heading bends towards the approach line: at most kFieldAngle degrees off it, and
// half of that at 1 / kFieldGain units from it.
constexpr float kFieldAngle = 90.0f;
constexpr float kFieldGain = 0.2f;
// Coming back round to a hurdle approached from the wrong side: aim this far out on its line.
constexpr float kSwingOut = 14.0f;

Vector3 Back(const Transform& hurdle) {
    Vector3 back = hurdle.right();  // from the hurdle towards the side it is ridden from
    back.y = 0;
    return back.normalized();
}
}  // namespace

float RidingLine::Along(const Transform& hurdle, Vector3 horse) {
    return Vector3::Dot(horse - hurdle.position(), Back(hurdle));
}

float RidingLine::Across(const Transform& hurdle, Vector3 horse) {
    return Vector3::Dot(horse - hurdle.position(), Vector3::Cross(Vector3::up(), Back(hurdle)));
}

float RidingLine::TurnTo(Vector3 forward, Vector3 direction) {
    const float heading = std::atan2(forward.x, forward.z) * Mathf::Rad2Deg;
    const float wanted = std::atan2(direction.x, direction.z) * Mathf::Rad2Deg;
    return Mathf::DeltaAngle(heading, wanted);
}

Vector3 RidingLine::Direction(const Transform& hurdle, Vector3 horse, bool airborne, float approach) {
    const Vector3 h = hurdle.position();
    const Vector3 back = Back(hurdle);
    const Vector3 side = Vector3::Cross(Vector3::up(), back);  // across the lane
    const float along = Vector3::Dot(horse - h, back);
    const float across = Vector3::Dot(horse - h, side);

    // A jump that landed beside the hurdle did not count: it has to be ridden again.
    if (jumped.get() == hurdle.gameObject() && !airborne && along < -1.0f) jumped.reset();
    // Past the hurdle's plane without having jumped it: ride out on its line and come round again.
    if (jumped.get() != hurdle.gameObject()) {
        if (along < approach * 0.5f) swinging = true;
        if (along > approach + kSwingOut * 0.6f) swinging = false;
    } else {
        swinging = false;
    }
    if (swinging) {
        Vector3 to = h + back * kSwingOut + side * (across < 0 ? -4.0f : 4.0f) - horse;
        to.y = 0;
        return to;
    }
    const float offLine = kFieldAngle * (2.0f / Mathf::PI) * Mathf::Atan(kFieldGain * across);
    const float r = offLine * Mathf::Deg2Rad;
    return -back * Mathf::Cos(r) - side * Mathf::Sin(r);
}
