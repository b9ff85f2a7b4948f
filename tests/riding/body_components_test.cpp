// The input-driven bodies in a real physics world, one fixed step per 0.02 s frame.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/input.h"
#include "platform/physics.h"
#include "platform/runtime.h"
#include "riding/player_controller.h"
#include "riding/pull_wagons.h"

namespace {

// Runs an input-driven component against real input and physics services: a test scripts the two
// axes, steps rt.Frame and reads back the transform and velocities. rt is declared first, so it is
// destroyed last, after the services whose addresses SetUp gave it.
class Bodies : public ::testing::Test {
protected:
    void SetUp() override {
        rt.AddService(&input);
        rt.AddService(&world);
    }
    void Axes(float h, float v) {
        input.SetAxisOverride("Horizontal", h);
        input.SetAxisOverride("Vertical", v);
    }
    // Gravity and angular drag are off, so velocity and spin change only through the component a
    // test adds; the wagon's steady -3 fall depends on it.
    Rigidbody* Body(GameObject* go) {
        go->AddComponent<BoxCollider>();
        auto* rb = go->AddComponent<Rigidbody>();
        rb->useGravity = false;
        rb->angularDrag = 0;
        return rb;
    }

    Runtime rt;
    InputSystem input;
    PhysicsWorld world;
};

struct WagonCase {
    float h, v;
    Vector3 expectedVelocity;  // after the first driven step
};
void PrintTo(const WagonCase& c, std::ostream* os) { *os << "h " << c.h << " v " << c.v; }
class Wagon : public Bodies, public ::testing::WithParamInterface<WagonCase> {};

// With both axes at 1 the wagon ends the step yawed by 10 degrees, yet still drives at x 0, z 5.
// Driving along the new heading would give about x 0.87, z 4.92, far outside the 1e-3 tolerance.
TEST_P(Wagon, TurnsAboutThePivotAndDrivesAlongTheHeadingBeforeTheTurn) {
    const WagonCase c = GetParam();
    auto* pivot = GameObject::Create("pivot");
    pivot->transform().SetPosition({0, 0, 5});
    auto* wagon = GameObject::Create("wagon");
    Rigidbody* rb = Body(wagon);
    rb->SetVelocity({0, -3, 0});  // kept through every step
    auto* pull = wagon->AddComponent<PullWagons>();
    pull->rotationPivot = pivot;
    Axes(c.h, c.v);
    rt.Frame(0.02);  // first frame: the wagon starts

    rt.Frame(0.02);
    const Vector3 vel = rb->velocity();
    EXPECT_NEAR(vel.x, c.expectedVelocity.x, 1e-3f);
    EXPECT_NEAR(vel.y, -3.0f, 1e-3f);
    EXPECT_NEAR(vel.z, c.expectedVelocity.z, 1e-3f);
    // A left turn can read back as 350 degrees; DeltaAngle turns that into -10, which matches 10 *
    // h for h = -1.
    EXPECT_NEAR(Mathf::DeltaAngle(0, wagon->transform().eulerAngles().y), 10.0f * c.h, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Wagon,
                         ::testing::Values(WagonCase{1, 0, {0, 0, 0}}, WagonCase{0, 1, {0, 0, 5}},
                                           WagonCase{1, 1, {0, 0, 5}}, WagonCase{-1, -1, {0, 0, -5}}));

TEST_F(Bodies, WagonFullLeftOrRightTurnsTenDegreesPerStepAboutThePivot) {
    auto* pivot = GameObject::Create("pivot");
    pivot->transform().SetPosition({0, 0, 5});
    auto* wagon = GameObject::Create("wagon");
    Rigidbody* rb = Body(wagon);
    wagon->AddComponent<PullWagons>()->rotationPivot = pivot;
    Axes(1, 0);
    rt.Frame(0.02);
    for (int i = 0; i < 3; ++i) rt.Frame(0.02);

    // The wagon starts 5 behind the pivot. Three 10 degree steps swing that arm to (-2.5, 0,
    // -4.33), so it ends near (-2.5, 0, 0.67).
    const Vector3 expected = Vector3{0, 0, 5} + Quaternion::Euler(0, 30, 0) * Vector3{0, 0, -5};
    const Vector3 p = wagon->transform().position();
    EXPECT_NEAR(p.x, expected.x, 1e-2f);
    EXPECT_NEAR(p.z, expected.z, 1e-2f);
    EXPECT_NEAR(wagon->transform().eulerAngles().y, 30.0f, 1e-2f);
    // The swing leaves no velocity in the body, so with the vertical axis at 0 it doesn't coast.
    EXPECT_NEAR(rb->velocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity().z, 0.0f, 1e-4f);
}

TEST_F(Bodies, WagonWithoutPivotTurnsOnTheSpot) {
    auto* wagon = GameObject::Create("wagon");
    wagon->transform().SetPosition({3, 0, 4});
    Body(wagon);
    wagon->AddComponent<PullWagons>();
    Axes(-1, 0);
    rt.Frame(0.02);
    rt.Frame(0.02);
    const Vector3 p = wagon->transform().position();
    EXPECT_NEAR(p.x, 3.0f, 1e-3f);
    EXPECT_NEAR(p.z, 4.0f, 1e-3f);
    EXPECT_NEAR(wagon->transform().eulerAngles().y, 350.0f, 1e-2f);
}

struct SpinCase {
    float h, v, speed;
    Vector3 sign;  // of the angular velocity in world axes
};
void PrintTo(const SpinCase& c, std::ostream* os) { *os << "h " << c.h << " v " << c.v << " speed " << c.speed; }
class Spin : public Bodies, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(Spin, HorizontalSpinsAboutWorldXAndVerticalAboutWorldZ) {
    const SpinCase c = GetParam();
    auto* ball = GameObject::Create("ball");
    // At yaw 90 the ball's own x axis points along world -z, so spin applied in body axes would
    // show up on the wrong world axis.
    ball->transform().SetEulerAngles({0, 90, 0});  // world axes, not the body's own
    Rigidbody* rb = Body(ball);
    ball->AddComponent<PlayerController>()->Speed = c.speed;
    Axes(c.h, c.v);
    for (int i = 0; i < 4; ++i) rt.Frame(0.02);

    const Vector3 w = rb->angularVelocity();
    // Rounding residue within 1e-4 counts as no spin, and the exact -1, 0 or 1 returned allows
    // EXPECT_EQ.
    auto sign = [](float f) { return f > 1e-4f ? 1.0f : (f < -1e-4f ? -1.0f : 0.0f); };
    EXPECT_EQ(sign(w.x), c.sign.x);
    EXPECT_EQ(sign(w.y), c.sign.y);
    EXPECT_EQ(sign(w.z), c.sign.z);
}

// The last case holds both axes at full with Speed 0: no spin may appear, so Speed has to scale
// the push.
INSTANTIATE_TEST_SUITE_P(Cases, Spin,
                         ::testing::Values(SpinCase{1, 0, 50, {1, 0, 0}}, SpinCase{0, -1, 50, {0, 0, -1}},
                                           SpinCase{1, 1, 0, {0, 0, 0}}));

}  // namespace
