/*
 * Fits the square to the points' bounding box in x and z, leaving height out: points spanning 60
 * by 100 give a half of 50 + 22 = 72.
 */
#include "scenes/ring_area.h"

#include <algorithm>

RingArea RingArea::Around(const std::vector<Vector3>& points) {
    RingArea ring;
    if (points.empty()) return ring;
    Vector3 lo{1e9f, 0, 1e9f}, hi{-1e9f, 0, -1e9f};
    for (const Vector3& p : points) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    ring.centre = {(lo.x + hi.x) * 0.5f, 0, (lo.z + hi.z) * 0.5f};
    // Room to turn beyond the outermost hurdle before the rail.
    ring.half = std::max(30.0f, std::max(hi.x - lo.x, hi.z - lo.z) * 0.5f + 22.0f);
    return ring;
}
