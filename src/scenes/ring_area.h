#pragma once
#include <vector>

#include "platform/math.h"

// The ride's ring: a square round every hurdle of the scene and the horses' start, with room to turn
// beyond the outermost hurdle. The scene's solid boundary and the art's rail both stand on it.
struct RingArea {
    Vector3 centre{20, 0, 40};
    float half = 75;  // from the centre to the rail

    // The solid boundary stands this far inside the rail, so a horse stopped by it stays clear of
    // the rail's posts and the boards along it.
    static constexpr float kBoundaryInset = 1.6f;
    // Tall enough that the ride camera, pulled in front of it, never looks over it from outside.
    static constexpr float kBoundaryHeight = 12.0f;

    // The default ring when there are no points.
    static RingArea Around(const std::vector<Vector3>& points);
};
