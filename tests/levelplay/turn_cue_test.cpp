#include "levelplay/turn_cue.h"

#include <gtest/gtest.h>

namespace {
struct Sighting {
    const char* name;
    Vector3 forward, point;
    int side;
};

// The horse stands at the origin; the point is where the next fence's approach line begins.
TEST(TurnCue, TurnsTowardsAPointOutOfSightAndNotForOneAhead) {
    const Sighting cases[] = {
        {"straight ahead", {0, 0, 1}, {0, 0, 20}, 0},
        {"a little right, still in sight", {0, 0, 1}, {10, 0, 20}, 0},
        {"well to the right", {0, 0, 1}, {20, 0, 5}, 1},
        {"well to the left", {0, 0, 1}, {-20, 0, 5}, -1},
        {"behind, a little to the left", {0, 0, 1}, {-1, 0, -20}, -1},
        {"facing along x, the point to its left", {1, 0, 0}, {0, 0, 20}, -1},
        {"height does not count", {0, 0, 1}, {0, 30, 20}, 0},
        {"no distance left", {0, 0, 1}, {0, 5, 0}, 0},
    };
    for (const Sighting& c : cases)
        EXPECT_EQ(TurnCue::SideFor({0, 0, 0}, c.forward, c.point, 35.0f), c.side) << c.name;
}
}  // namespace
