// The steering help: it eases the horse onto the next fence's line only while the horse heads
// roughly for it, and never steers against the player.
#include "riding/steering_help.h"

#include <gtest/gtest.h>

#include "levelplay/approach_line.h"
#include "platform/objects.h"
#include "platform/runtime.h"
#include "scenes/course_data.h"

namespace {
struct HelpCase {
    const char* name;
    Vector3 position, forward;
    float player;
    float least, most;  // the assist expected, inclusive
};

// A fence at the origin ridden towards +z: its line comes in along x = 0 from -z.
TEST(SteeringHelp, EasesOntoTheLineOnlyWhenHeadedForItAndNeverAgainstThePlayer) {
    Runtime rt;
    GameObject* fence = GameObject::Create("Fence");
    HurdleSpec plan;
    plan.heading = 0;
    fence->transform().SetRotation(plan.Rotation());
    const ApproachLine line = ApproachLine::Of(fence->transform());
    SteeringHelp help;
    const Vector3 ahead{0, 0, 1};
    const HelpCase cases[] = {
        {"on the line, straight: nothing to do", {0, 0, -20}, ahead, 0, -0.01f, 0.01f},
        {"2 m right of the line, hands at rest: steers left", {2, 0, -20}, ahead, 0, -0.6f, -0.2f},
        {"2 m left of the line: steers right", {-2, 0, -20}, ahead, 0, 0.2f, 0.6f},
        {"the player steers left a little: topped up", {2, 0, -20}, ahead, -0.2f, -0.41f, -0.05f},
        {"the player steers left hard: nothing added", {2, 0, -20}, ahead, -0.9f, 0, 0},
        {"the player steers away: lets go", {2, 0, -20}, ahead, 0.4f, 0, 0},
        {"headed well away from the line: no help", {2, 0, -20}, Vector3{1, 0, 1}.normalized(), 0, 0, 0},
        {"far to the side, riding parallel: no help", {15, 0, -20}, ahead, 0, 0, 0},
        {"past the fence: no line to ease onto", {1, 0, 5}, ahead, 0, 0, 0},
    };
    for (const HelpCase& c : cases) {
        const float a = help.AssistFor(line, c.position, c.forward, c.player);
        EXPECT_GE(a, c.least) << c.name;
        EXPECT_LE(a, c.most) << c.name;
    }
}
}  // namespace
