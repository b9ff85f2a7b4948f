#include <gtest/gtest.h>

#include "platform/input.h"

#include "platform/runtime.h"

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

// In a running game the stand-in leans into a held key over half a second and back over a fifth,
// so a tap tilts a little and a hold builds up, as a person tilting a phone does.
TEST(InputTiltStandIn, TheStandInLeansInOverHalfASecond) {
    Runtime rt;
    InputSystem own;
    InputSystem* input = &own;
    rt.AddService(input);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) rt.Frame(0.05);
    };
    input->QueueKeyDown(KeyCode::D);
    frames(1);
    EXPECT_NEAR(input->acceleration().x, 0.06f, 1e-4f) << "a tenth of the way after 0.05 s";
    frames(4);
    EXPECT_NEAR(input->acceleration().x, 0.3f, 1e-4f) << "half way after a quarter of a second";
    frames(10);
    EXPECT_NEAR(input->acceleration().x, 0.6f, 1e-4f) << "and no further";
    input->QueueKeyUp(KeyCode::D);
    frames(2);
    EXPECT_NEAR(input->acceleration().x, 0.3f, 1e-4f) << "back half way in 0.1 s";
    input->QueueKeyDown(KeyCode::A);
    frames(2);
    EXPECT_NEAR(input->acceleration().x, 0.0f, 1e-4f) << "over to the other side: back to level at the falling rate";
    frames(5);
    EXPECT_LT(input->acceleration().x, -0.2f) << "then leaning in again";
    EXPECT_GT(input->acceleration().x, -0.31f);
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
