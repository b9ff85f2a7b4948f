#include "levelplay/turn_cue.h"

#include <gtest/gtest.h>

#include "platform/runtime.h"
#include "scenes/course_data.h"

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

struct OnTheWay {
    const char* name;
    Vector3 position, forward;
    int side;
};

// A fence at the origin ridden towards +z: its approach line comes from -z. The arrow leads to the
// line and then to the fence, and is gone while the horse is on the line, however close to the
// fence: on a straight approach it must never point away from where the ring says to go.
TEST(TurnCue, LeadsOntoTheLineAndIsGoneWhileTheHorseIsOnIt) {
    Runtime rt;
    GameObject* fence = GameObject::Create("Fence");
    HurdleSpec plan;
    plan.heading = 0;
    fence->transform().SetRotation(plan.Rotation());
    const OnTheWay cases[] = {
        {"on the line far out", {0, 0, -22}, {0, 0, 1}, 0},
        {"on the line past its start, near the take-off", {0, 0, -3}, {0, 0, 1}, 0},
        {"a little off the line, still heading straight", {1.5f, 0, -8}, {0.2f, 0, 1}, 0},
        {"in the lane, turned right", {0, 0, -6}, {1, 0, 0}, -1},
        {"beside the line, riding parallel to it", {10, 0, -10}, {0, 0, 1}, -1},
        {"beyond the other side, riding parallel", {-10, 0, -10}, {0, 0, 1}, 1},
        {"landed past the fence, riding on", {2, 0, 10}, {0, 0, 1}, -1},
        {"far out to one side, heading for the start", {6, 0, -25}, Vector3{-6, 0, 12}.normalized(), 0},
    };
    for (const OnTheWay& c : cases)
        EXPECT_EQ(TurnCue::SideTowards(fence->transform(), c.position, c.forward, 45.0f), c.side) << c.name;
}
