#include <gtest/gtest.h>

#include "platform/input.h"

namespace {
// A device without a tilt sensor lets the steering keys stand in for sideways tilt, the same in a
// window and headless; a tilt a script sets holds until the keys move; a real sensor is left alone.
TEST(InputTiltStandIn, TheKeysTiltADeviceWithoutASensor) {
    InputSystem input;
    input.QueueKeyDown(KeyCode::RightArrow);
    input.OnInput();
    EXPECT_FLOAT_EQ(input.acceleration().x, 0.6f);
    input.QueueKeyUp(KeyCode::RightArrow);
    input.QueueKeyDown(KeyCode::A);
    input.OnInput();
    EXPECT_FLOAT_EQ(input.acceleration().x, -0.6f);
    input.QueueKeyUp(KeyCode::A);
    input.OnInput();
    EXPECT_FLOAT_EQ(input.acceleration().x, 0.0f);

    // A script's tilt holds over frames in which the keys rest.
    input.SetAcceleration({0.3f, 0, -1});
    input.OnInput();
    input.OnInput();
    EXPECT_FLOAT_EQ(input.acceleration().x, 0.3f);
    // A stick, through the axis, stands in as well.
    input.SetAxisOverride("Horizontal", -0.5f);
    input.OnInput();
    EXPECT_FLOAT_EQ(input.acceleration().x, -0.3f);
}

TEST(InputTiltStandIn, ARealSensorIsNotOverwrittenByTheKeys) {
    InputSystem input;
    input.SetTiltSensor(true);
    input.SetAcceleration({0.1f, 0.2f, -0.9f});
    input.QueueKeyDown(KeyCode::LeftArrow);
    input.OnInput();
    EXPECT_FLOAT_EQ(input.acceleration().x, 0.1f);
    EXPECT_FLOAT_EQ(input.acceleration().y, 0.2f);
}

// A browser's device orientation as the acceleration reads it. The pose of each row is a phone as a
// player holds it; the screen's angle is the browser's (90: turned counter-clockwise, top to the left).
TEST(GravityFromOrientation, ReadsAsTheSensorWouldInEachPose) {
    struct Case {
        const char* pose;
        float beta, gamma;
        int angle;
        Vector3 expected;
    } cases[] = {
        {"flat on a table, screen up", 0, 0, 90, {0, 0, -1}},
        {"upright, held in portrait", 90, 0, 0, {0, -1, 0}},
        {"upright, held sideways (top to the left)", 0, -90, 90, {0, -1, 0}},
        {"upright, held sideways (top to the right)", 0, 90, 270, {0, -1, 0}},
        {"sideways, flat, its right edge lowered 30 degrees", 30, 0, 90, {0.5f, 0, -0.866f}},
        {"sideways, flat, its left edge lowered 30 degrees", -30, 0, 90, {-0.5f, 0, -0.866f}},
        {"the other way round, right edge lowered", -30, 0, 270, {0.5f, 0, -0.866f}},
        {"portrait, right edge lowered", 0, 30, 0, {0.5f, 0, -0.866f}},
        {"an angle given as -90 is 270", -30, 0, -90, {0.5f, 0, -0.866f}},
    };
    for (const Case& c : cases) {
        const Vector3 g = GravityFromOrientation(c.beta, c.gamma, c.angle);
        EXPECT_NEAR(g.x, c.expected.x, 1e-3f) << c.pose;
        EXPECT_NEAR(g.y, c.expected.y, 1e-3f) << c.pose;
        EXPECT_NEAR(g.z, c.expected.z, 1e-3f) << c.pose;
    }
}
}  // namespace
