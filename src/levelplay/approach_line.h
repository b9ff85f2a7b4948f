#pragma once
#include "platform/math.h"

class Transform;

// The line a fence is ridden along, in plan: it runs from where it begins (`kStart` in front of the
// fence) to the fence, along the fence's negative right axis. The ride's cues read it alike, so that
// none contradicts another: the arrow at the screen's edge, the track on the ground and the
// steering help all lead to the same line and, once the horse is on it, leave it to the ring.
struct ApproachLine {
    // Where the line begins, in front of the fence; the blue chevrons lie on its last part.
    static constexpr float kStart = 13.0f;
    // The nearest a horse coming from the side is led onto the line, in front of the fence.
    static constexpr float kJoinNearest = 8.0f;
    // Half the width of the lane in which a horse counts as on the line, across it.
    static constexpr float kCorridor = 3.0f;
    // Most degrees between the heading and the line for a horse on it (the ring's own limit).
    static constexpr float kHeading = 20.0f;

    Vector3 fence{0, 0, 0};
    Vector3 back{1, 0, 0};  // flat, unit: from the fence towards the side it is ridden from

    static ApproachLine Of(const Transform& hurdle);

    Vector3 RideDirection() const { return {-back.x, 0, -back.z}; }
    Vector3 Start() const { return PointAt(kStart); }
    // The point of the line `along` in front of the fence (at its height 0).
    Vector3 PointAt(float along) const { return {fence.x + back.x * along, 0, fence.z + back.z * along}; }
    // How far in front of the fence a point lies, along the line (negative: past it).
    float Along(Vector3 p) const;
    // How far to the side of the line a point lies, signed (positive: to the rider's right).
    float Across(Vector3 p) const;
    // Degrees between a heading and the riding direction, 0 to 180, in plan.
    float HeadingOff(Vector3 forward) const;
    // In front of the fence, inside the lane and heading along the line.
    bool Holds(Vector3 position, Vector3 forward) const;
    // Where a horse at `position` should ride for next: the fence once it is in the lane in front of
    // it, else a point of the line, its start or (for a horse beside it) no nearer the fence than
    // kJoinNearest.
    Vector3 Aim(Vector3 position) const;
};
