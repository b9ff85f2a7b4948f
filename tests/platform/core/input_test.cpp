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
}  // namespace
