// The camera followers and the small pinning components, each in the smallest scene that shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "platform/clock.h"
#include "platform/objects.h"
#include "platform/runtime.h"
#include "riding/camera_target.h"
#include "riding/follow_target.h"
#include "riding/lock_axis.h"
#include "riding/position_hack.h"
#include "riding/smooth_follow.h"
#include "riding/smooth_follow2.h"

namespace {

// Checks each component separately, so a failure shows which axis is off. The failure is reported
// at these lines, not at the caller's.
void ExpectNear(Vector3 actual, Vector3 expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Forward of a level heading, the way a yaw turns the world's forward axis.
Vector3 Heading(float yaw) { return Quaternion::Euler(0, yaw, 0) * Vector3::forward(); }

// One physics step per frame keeps "one step later" countable.
constexpr double kStep = 0.02;

// Members initialise in this order: the runtime, the camera object, then the follower, which reads
// camera and so has to stay below it. No test hands the follower a target; it has to find the
// CameraTarget that Horse creates.
struct RideCamera : ::testing::Test {
    Runtime rt;
    GameObject* camera = GameObject::Create("camera");
    SmoothFollow* follow = camera->AddComponent<SmoothFollow>();

    // Puts the camera's resting place 4 behind and 1 above the horse: for a horse at the origin
    // with yaw 0 that is (0, 1, -4). Damping keeps the component's own values unless the test sets
    // it through the returned pointer.
    CameraTarget* Horse(const char* name, Vector3 at, float yaw = 0) {
        auto* go = GameObject::Create(name);
        go->transform().SetPosition(at);
        go->transform().SetEulerAngles({0, yaw, 0});
        auto* t = go->AddComponent<CameraTarget>();
        t->distance = 4;
        t->height = 1;
        return t;
    }
};

TEST_F(RideCamera, FindsTheTargetInOneStepWithoutMovingAndFollowsFromTheNext) {
    CameraTarget* a = Horse("horseA", {0, 0, 10});
    camera->transform().SetPosition({7, 7, 7});
    rt.Frame(kStep);  // first frame: starts only
    rt.Frame(kStep);  // search step
    ExpectNear(camera->transform().position(), {7, 7, 7});
    rt.Frame(kStep);
    // The dampings are untouched here, so only the fact of moving is checked, not how far.
    EXPECT_NE(camera->transform().position().x, 7.0f);

    // The ridden horse is swapped: the old one deactivated, another one activated elsewhere.
    a->gameObject()->SetActive(false);
    CameraTarget* b = Horse("horseB", {100, 0, 0});
    // 60 x 0.02 is 1.2, a full blend, so a single following step lands on the resting place.
    b->rotationDamping = b->heightDamping = 60;
    const Vector3 before = camera->transform().position();
    // Losing the old target costs a search step again, and the camera stands still during it.
    rt.Frame(kStep);
    ExpectNear(camera->transform().position(), before);
    rt.Frame(kStep);
    ExpectNear(camera->transform().position(), Vector3{100, 1, 0} - Heading(0) * 4);
}

TEST_F(RideCamera, WithoutAnyActiveTargetNeverMoves) {
    Horse("horse", {0, 0, 10})->gameObject()->SetActive(false);
    camera->transform().SetPosition({1, 2, 3});
    for (int i = 0; i < 5; ++i) rt.Frame(kStep);
    ExpectNear(camera->transform().position(), {1, 2, 3});
}

struct TurnCase {
    float cameraYaw, targetYaw, rotationDamping, expectedYaw;
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.cameraYaw << " to " << c.targetYaw << " damping " << c.rotationDamping; }
struct RideCameraTurn : RideCamera, ::testing::WithParamInterface<TurnCase> {};

// One step adds the short-way difference times damping x step, capped at 1, to the camera's yaw.
// The position is then built from that blended yaw, not from the horse's.
TEST_P(RideCameraTurn, BlendsTheHeadingTheShortWayAndPlacesTheCameraBehindIt) {
    const TurnCase c = GetParam();
    CameraTarget* horse = Horse("horse", {0, 0, 0}, c.targetYaw);
    horse->rotationDamping = c.rotationDamping;
    horse->heightDamping = 60;
    rt.Frame(kStep);
    rt.Frame(kStep);  // target found
    // Set after the search step, so exactly one blend runs from this pose. The height already
    // matches, which leaves only the heading to change.
    camera->transform().SetPosition({0, 1, -4});
    camera->transform().SetEulerAngles({0, c.cameraYaw, 0});
    rt.Frame(kStep);

    EXPECT_NEAR(Mathf::DeltaAngle(camera->transform().eulerAngles().y, c.expectedYaw), 0.0f, 1e-2f);
    ExpectNear(camera->transform().position(), Vector3{0, 1, 0} - Heading(c.expectedYaw) * 4);
}

// A blend without the cap would fail here: 50.5 x 0.02 is 1.01, which would carry 200 past 170 to
// 169.7, and damping 100 would carry 350 to 30 instead of 10.
INSTANTIATE_TEST_SUITE_P(Cases, RideCameraTurn,
                         ::testing::Values(
                             // 20 degrees the short way through 0, times 2 x 0.02
                             TurnCase{350, 10, 2, 350.8f}, TurnCase{10, 350, 2, 9.2f},
                             // damping x step >= 1 matches the heading in one step
                             TurnCase{0, 90, 60, 90}, TurnCase{350, 10, 100, 10}, TurnCase{200, 170, 50.5f, 170}));

TEST_F(RideCamera, SmoothsTheHeightOnly) {
    CameraTarget* horse = Horse("horse", {0, 0, 0});
    horse->rotationDamping = 60;
    horse->heightDamping = 10;  // a fifth of the way per step
    rt.Frame(kStep);
    rt.Frame(kStep);
    // Ten above the resting height of 1: a fifth of that is 2, so one step brings 11 down to 9.
    camera->transform().SetPosition({0, 11, -4});
    rt.Frame(kStep);
    ExpectNear(camera->transform().position(), {0, 9, -4});
}

TEST(CameraTarget, LookOffsetStaysInWorldAxesWhileTheObjectRolls) {
    Runtime rt;
    auto* go = GameObject::Create("horse");
    go->transform().SetPosition({2, 3, 4});
    auto* t = go->AddComponent<CameraTarget>();
    t->lookOffset = {0, 1, 0};
    for (Vector3 euler : {Vector3{0, 0, 0}, Vector3{0, 0, 90}, Vector3{0, 0, 180}, Vector3{30, 45, 60}}) {
        go->transform().SetEulerAngles(euler);
        // An offset added in world axes gives (2, 4, 4) at each rotation. Turned with the object,
        // a 90 degree roll would move the look point to (1, 3, 4).
        ExpectNear(t->position(), {2, 4, 4});
        ExpectNear(t->eulerAngles(), go->transform().eulerAngles());
    }
}

struct Follow2Case {
    bool followBehind, smoothRotation;
    float targetYaw;
    Vector3 expectedPosition;
};
void PrintTo(const Follow2Case& c, std::ostream* os) { *os << "behind " << c.followBehind << " smooth " << c.smoothRotation << " yaw " << c.targetYaw; }
struct LeadingFollower : ::testing::TestWithParam<Follow2Case> {};

// The target stays at the origin, so the vector from the expected position back to zero is the
// facing direction. The target is assigned directly, so unlike the ride camera this follower is in
// place after its first frame.
TEST_P(LeadingFollower, SitsAtItsOffsetInTheTargetsFrameFacingTheTarget) {
    const Follow2Case c = GetParam();
    Runtime rt;
    auto* target = GameObject::Create("target");
    target->transform().SetEulerAngles({0, c.targetYaw, 0});
    auto* go = GameObject::Create("follower");
    auto* f = go->AddComponent<SmoothFollow2>();
    f->target = target;
    f->followBehind = c.followBehind;
    f->smoothRotation = c.smoothRotation;
    f->damping = f->rotationDamping = 100;  // frame time x damping >= 1: no lag
    rt.Frame(0.02);

    ExpectNear(go->transform().position(), c.expectedPosition);
    ExpectNear(go->transform().forward(), (Vector3::zero() - c.expectedPosition).normalized());
}

// In front is +z at yaw 0 and +x at yaw 90, which is why (0, 3, 3) becomes (3, 3, 0).
INSTANTIATE_TEST_SUITE_P(Cases, LeadingFollower,
                         ::testing::Values(Follow2Case{false, false, 0, {0, 3, 3}}, Follow2Case{false, true, 0, {0, 3, 3}},
                                           Follow2Case{true, false, 0, {0, 3, -3}},
                                           Follow2Case{false, true, 90, {3, 3, 0}}));

TEST(SmoothFollow2, BlendsPositionByFrameTimeTimesDamping) {
    Runtime rt;
    auto* target = GameObject::Create("target");
    auto* go = GameObject::Create("follower");
    auto* f = go->AddComponent<SmoothFollow2>();
    f->target = target;
    f->damping = 25;  // half way in a 0.02 s frame
    rt.Frame(0.02);
    // Half of the way from the origin to (0, 3, -3), the place behind the target that an unset
    // followBehind gives.
    ExpectNear(go->transform().position(), {0, 1.5f, -1.5f});
}

// Moves its object in Update, as a ridden horse does.
struct Mover : Component {
    void Update() override { transform().Translate({1, 0, 0}); }
};

// Read during the follower's own Update, the target would still be at x = 0, because the
// follower's turn comes first. Expecting 1 means the follower has to act after the target's
// Update.
TEST(FollowTarget, UsesWhereTheTargetEndedUpThisFrameAndKeepsItsRotation) {
    Runtime rt;
    auto* go = GameObject::Create("follower");
    auto* f = go->AddComponent<FollowTarget>();
    go->transform().SetEulerAngles({0, 30, 0});
    auto* target = GameObject::Create("target");  // updated after the follower
    target->AddComponent<Mover>();
    f->target = target;
    rt.Frame(0.02);
    ExpectNear(go->transform().position(), {1, 7.5f, 0});
    EXPECT_NEAR(go->transform().eulerAngles().y, 30.0f, 1e-3f);
}

struct LockCase {
    bool x, y, z;
    Vector3 expected;
};
// Flags print as digits, so a lock on x alone reads "lock 100".
void PrintTo(const LockCase& c, std::ostream* os) { *os << "lock " << c.x << c.y << c.z; }
struct LockAxisPins : ::testing::TestWithParam<LockCase> {};

TEST_P(LockAxisPins, LockedCoordinatesGoToZeroOnTheNextFrame) {
    const LockCase c = GetParam();
    Runtime rt;
    auto* go = GameObject::Create("body");
    auto* lock = go->AddComponent<LockAxis>();
    lock->LockX = c.x;
    lock->LockY = c.y;
    lock->LockZ = c.z;
    go->transform().SetPosition({5, 2, 3});
    rt.Frame(0.02);
    ExpectNear(go->transform().position(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LockAxisPins,
                         ::testing::Values(LockCase{true, false, false, {0, 2, 3}},
                                           LockCase{false, true, true, {5, 0, 0}},
                                           LockCase{false, false, false, {5, 2, 3}}));

TEST(PositionHack, KeepsAFallingObjectAtItsFirstFrameHeight) {
    Runtime rt;
    auto* go = GameObject::Create("body");
    go->transform().SetPosition({1, 5, 1});
    auto* hack = go->AddComponent<PositionHack>();
    hack->y = 100;  // overwritten on the first frame
    rt.Frame(0.02);
    EXPECT_FLOAT_EQ(hack->y, 5.0f);
    // Each round drops the body by 2 and shifts it by 1 in x. The height goes back to 5 each time
    // while the drift adds up from 1 to 4; unpinned, y would end at -1.
    for (int i = 0; i < 3; ++i) {
        const Vector3 p = go->transform().position();
        go->transform().SetPosition({p.x + 1, p.y - 2, p.z});  // falls and drifts between frames
        rt.Frame(0.02);
    }
    ExpectNear(go->transform().position(), {4, 5, 1});
}

}  // namespace
