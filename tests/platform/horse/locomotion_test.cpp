// Gears, drive, steering and gait; the keys; riders on their mounts; shared value references.
#include <gtest/gtest.h>

#include <memory>

#include "platform/bullet/physics_fixture.h"
#include "platform/horse.h"
#include "platform/input.h"

namespace {

// Puts a horse with a box collider and a Locomotion into the physics world, then drives it in
// fixed steps of 0.02 s and reads back where it went. Tests set steering and gear, advance the
// world with Steps or Seconds, and compare speed, position, gait and jump state. Keys and riders
// are added on top of the same horse, so they act through the same Locomotion. The ValueReference
// test needs no world and covers the shared values that steering can be built on.
class Horse : public PhysicsFixture {
protected:
    GameObject* horse = nullptr;
    Locomotion* loco = nullptr;

    Horse() {
        horse = GameObject::Create("horse");
        horse->SetTag("Animal");
        // The box is 1.6 high and centred 0.8 up, so its bottom lies at the root and a horse on
        // the ground has y = 0.
        AddBox(horse, {0.6f, 1.6f, 1.6f})->center = {0, 0.8f, 0};
        loco = horse->AddComponent<Locomotion>();
        Steps(1);  // started
    }
    // Rounds to the nearest whole step, so a quotient just under 100 still runs 100 steps. The
    // result is the straight line between start and end, which is shorter than the path when the
    // horse turns.
    float Seconds(float s) {
        const Vector3 before = horse->transform().position();
        Steps(static_cast<int>(s / 0.02f + 0.5f));
        return Vector3::Distance(before, horse->transform().position());
    }
};

TEST_F(Horse, RunsAtTheGearsSpeedOnlyWithDrive) {
    EXPECT_TRUE(horse->GetComponent<Rigidbody>()->isKinematic);
    loco->SetGear(3);
    EXPECT_EQ(Seconds(2), 0.0f) << "no drive: stands even in gear";
    EXPECT_FALSE(loco->Jump()) << "standing";

    loco->steering.SetValue({0, 1});
    Seconds(3);  // up to speed
    EXPECT_FLOAT_EQ(loco->speed(), 8.0f);
    EXPECT_NEAR(Seconds(1), 8.0f, 1e-3f);
    EXPECT_EQ(horse->transform().position().y, 0.0f);
    EXPECT_NEAR(horse->GetComponent<Rigidbody>()->velocity().z, 8.0f, 1e-3f);

    // A gear past the last is held at 4. Four of the five GearDown calls then reach 0, and the
    // fifth must stay there.
    loco->SetGear(9);
    EXPECT_EQ(loco->currentSpeedIndex(), 4);
    loco->GearDown();
    loco->GearDown();
    loco->GearDown();
    loco->GearDown();
    loco->GearDown();
    EXPECT_EQ(loco->currentSpeedIndex(), 0);
    Seconds(3);
    EXPECT_EQ(loco->speed(), 0.0f);
}

TEST_F(Horse, SteeringTurnsAndTheGaitQuickensWithTheGear) {
    // In the steering value x turns and y is the drive, so this is a full right turn while moving
    // forward.
    loco->steering.SetValue({1, 1});
    loco->SetGear(1, true);
    Seconds(1);
    EXPECT_NEAR(horse->transform().eulerAngles().y, 90.0f, 0.5f) << "full right at a walk: 90 degrees a second";

    loco->steering.SetValue({0, 1});
    float previousRate = 0;
    for (int gear = 1; gear <= 4; ++gear) {
        loco->SetGear(gear, true);
        float cycles = 0, last = loco->gaitPhase();
        for (int i = 0; i < 50; ++i) {
            Steps(1);
            float now = loco->gaitPhase();
            ASSERT_GE(now, 0.0f);
            ASSERT_LT(now, 1.0f);
            // The phase wraps from just under 1 back to 0, so a smaller reading means a new cycle:
            // from 0.95 to 0.05 adds 0.05 + 1 - 0.95 = 0.10. This holds while one step covers less
            // than a full cycle. Fifty steps are one second, so the sum is cycles per second.
            cycles += now >= last ? now - last : now + 1 - last;
            last = now;
        }
        EXPECT_GT(cycles, previousRate) << "gear " << gear;
        previousRate = cycles;
    }
}

TEST_F(Horse, JumpArcsOverItsLengthAndLandsOnTheGround) {
    loco->steering.SetValue({0, 1});
    // With true the horse can jump before a single step has run, where a standing horse is
    // refused.
    loco->SetGear(4, true);
    ASSERT_TRUE(loco->Jump());
    EXPECT_FALSE(loco->Jump()) << "not again in the air";
    const float startZ = horse->transform().position().z;
    float highest = 0, lastProgress = 0;
    while (loco->isAirborne()) {
        Steps(1);
        highest = std::max(highest, horse->transform().position().y);
        // Progress falls back to 0 on landing, so the step that lands must not be compared with
        // the one before.
        if (loco->isAirborne()) {
            EXPECT_GT(loco->jumpProgress(), lastProgress);
            lastProgress = loco->jumpProgress();
        }
        // Ends the loop with a failure if the horse runs on without ever landing.
        ASSERT_LT(horse->transform().position().z - startZ, 20.0f);
    }
    // At speed 11 a step covers 0.22, and landing is noticed at the end of a step, hence the 0.25
    // allowed.
    EXPECT_NEAR(horse->transform().position().z - startZ, loco->jumpLengths[4], 0.25f);
    EXPECT_NEAR(highest, loco->jumpHeights[4], 0.01f);
    EXPECT_EQ(horse->transform().position().y, 0.0f);
    EXPECT_EQ(loco->jumpProgress(), 0.0f);
    EXPECT_FLOAT_EQ(loco->speed(), 11.0f) << "kept its speed";
}

TEST_F(Horse, KeysChangeGearAndJump) {
    InputSystem input;
    rt.AddService(&input);
    horse->AddComponent<HorseKeyboardInput>();
    loco->steering.SetValue({0, 1});
    // Down and up each get a step of their own, so that two presses of the same key are seen as
    // two.
    auto press = [&](KeyCode k) {
        input.QueueKeyDown(k);
        Steps(1);
        input.QueueKeyUp(k);
        Steps(1);
    };
    Steps(1);
    press(KeyCode::W);
    press(KeyCode::UpArrow);
    press(KeyCode::W);
    EXPECT_EQ(loco->currentSpeedIndex(), 3);
    press(KeyCode::S);
    press(KeyCode::DownArrow);
    EXPECT_EQ(loco->currentSpeedIndex(), 1);
    // A jump needs speed, so the horse first gets a second to pick some up in gear 1.
    Seconds(1);
    press(KeyCode::Space);
    EXPECT_TRUE(loco->isAirborne());

    // Held arrows steer and keep the drive, leaning in over steerRise and out over steerFall; back
    // at rest the keys leave the value to whatever else steers.
    auto* keys = horse->GetComponent<HorseKeyboardInput>();
    input.QueueKeyDown(KeyCode::RightArrow);
    Steps(1);
    EXPECT_GT(loco->steering.Value().x, 0.0f);
    EXPECT_LT(loco->steering.Value().x, 0.2f) << "no jump to full lock";
    EXPECT_EQ(loco->steering.Value().y, 1.0f);
    Seconds(keys->steerRise);
    EXPECT_EQ(loco->steering.Value(), Vector2(1, 1));
    input.QueueKeyUp(KeyCode::RightArrow);
    // Swapping the keys does not flip the steering: the right turn first eases out over steerFall,
    // then the left one builds over steerRise.
    input.QueueKeyDown(KeyCode::A);
    Seconds(keys->steerFall * 0.5f);
    EXPECT_GT(loco->steering.Value().x, 0.0f) << "still easing out of the right turn";
    // The remaining half of the fall, the whole rise and two spare steps for rounding.
    Seconds(keys->steerFall * 0.5f + keys->steerRise + 0.04f);
    EXPECT_EQ(loco->steering.Value(), Vector2(-1, 1));
    input.QueueKeyUp(KeyCode::A);
    Seconds(keys->steerFall + 0.04f);
    EXPECT_EQ(loco->steering.Value(), Vector2(0, 1));
    loco->steering.SetValue({0.5f, 1});
    Steps(2);
    EXPECT_EQ(loco->steering.Value(), Vector2(0.5f, 1));
    // The input system is a local of this test, so it must be unregistered before it goes out of
    // scope.
    rt.RemoveService(&input);
}

TEST_F(Horse, RiderSitsOnItsMountFromActivationAndRidesAlong) {
    GameObject* saddle = GameObject::Create("saddle", &horse->transform());
    saddle->transform().SetLocalPosition({0, 1.5f, 0.1f});
    auto* mount = saddle->AddComponent<Mount>();
    GameObject* riderObject = GameObject::Create("rider");
    riderObject->SetActive(false);
    // Placed far from the saddle, so that being on it later can come from nothing but mounting.
    riderObject->transform().SetPosition({20, 0, 20});
    auto* rider = riderObject->AddComponent<Rider>();
    rider->mount = mount;
    EXPECT_FALSE(rider->isMounted());

    riderObject->SetActive(true);
    EXPECT_TRUE(rider->isMounted());
    loco->steering.SetValue({0.5f, 1});
    loco->SetGear(3, true);
    Steps(60);
    ASSERT_GT(horse->transform().position().magnitude(), 5.0f);
    EXPECT_LT(Vector3::Distance(riderObject->transform().position(), saddle->transform().position()), 1e-4f);
    // A dot product of 0.9999 corresponds to about 1.6 degrees between the two rotations.
    EXPECT_GT(Quaternion::Dot(riderObject->transform().rotation(), horse->transform().rotation()), 0.9999f);

    rider->Dismount();
    const Vector3 left = riderObject->transform().position();
    Steps(20);
    EXPECT_EQ(riderObject->transform().position(), left);
}

TEST(ValueReference, HoldsItsOwnValueOrForwardsToASharedVariable) {
    auto axis = std::make_shared<SharedVector2>();
    Vector2Reference joystick, horseInput;
    joystick.SetValue({0.5f, 0.5f});
    EXPECT_EQ(joystick.Value(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(horseInput.Value(), Vector2(0, 0));

    joystick.UseVariable(axis);
    horseInput.UseVariable(axis);
    joystick.SetValue({-1, 1});
    EXPECT_EQ(axis->Value, Vector2(-1, 1));
    EXPECT_EQ(horseInput.Value(), Vector2(-1, 1));
    axis->Value = {0.25f, 1};
    EXPECT_EQ(joystick.Value(), Vector2(0.25f, 1));

    // Dropping the variable brings back the value set before it was attached; from here on, writes
    // through joystick no longer reach horseInput.
    joystick.UseVariable(nullptr);
    EXPECT_EQ(joystick.Value(), Vector2(0.5f, 0.5f)) << "its own value, untouched by the shared writes";
    joystick.SetValue({0, 0});
    EXPECT_EQ(horseInput.Value(), Vector2(0.25f, 1));

    BoolReference pressed(std::make_shared<SharedBool>());
    BoolReference reader(pressed.variable());
    pressed.SetValue(true);
    EXPECT_TRUE(reader.Value());
}

}  // namespace
