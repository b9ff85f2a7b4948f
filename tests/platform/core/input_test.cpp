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
}  // namespace
