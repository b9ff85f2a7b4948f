// Bodies in motion: velocity, continuous torque, ray casts, and determinism across fresh worlds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "physics_fixture.h"

namespace {

// Adds its torque again in each FixedUpdate, which turns a one-step push into a steady one. It
// needs a Rigidbody on the same object, as it uses the lookup's result directly.
class Spinner : public Component {
public:
    Vector3 torque;
    void FixedUpdate() override { GetComponent<Rigidbody>()->AddTorque(torque); }
};

// Builds a ball whose spin is changed by torque alone: without gravity or angular drag, equal
// torques over equal steps add up to exact multiples the tests can compare.
Rigidbody* FloatingBall(const std::string& name, Vector3 at) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(at);
    go->AddComponent<SphereCollider>()->radius = 0.5f;
    auto* rb = go->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->angularDrag = 0;
    return rb;
}

TEST_F(PhysicsFixture, TorqueActsOnlyInTheStepItWasAddedFor) {
    Rigidbody* kept = FloatingBall("kept", {-3, 0, 0});
    kept->gameObject()->AddComponent<Spinner>()->torque = {0, 2, 0};
    Rigidbody* once = FloatingBall("once", {3, 0, 0});
    Steps(1);  // the spinner starts; its FixedUpdate runs from the next frame on

    // Added just before the frame in which the spinner's first FixedUpdate runs, so both balls get
    // the same torque for the same single step and must end up spinning alike.
    once->AddTorque({0, 2, 0});
    Steps(1);
    const float afterOne = once->angularVelocity().y;
    ASSERT_GT(afterOne, 0.0f);
    EXPECT_NEAR(kept->angularVelocity().y, afterOne, 1e-5f);

    // Nine more steps give the spinning ball ten steps of torque in all, hence ten times the speed
    // of one. The other ball got no more and, without drag, keeps what it had.
    Steps(9);
    EXPECT_NEAR(once->angularVelocity().y, afterOne, 1e-5f) << "torque is cleared after its step";
    EXPECT_NEAR(kept->angularVelocity().y, 10 * afterOne, 1e-4f) << "torque added every step keeps acting";
    EXPECT_NEAR(kept->angularVelocity().x, 0.0f, 1e-6f);
}

TEST_F(PhysicsFixture, VelocityOfDynamicAndKinematicBodies) {
    Rigidbody* ball = FloatingBall("ball", {0, 5, 0});
    GameObject* mover = KinematicBox("mover", {10, 0, 0}, {1, 1, 1});
    auto* moverBody = mover->GetComponent<Rigidbody>();
    ball->SetVelocity({1, 0, 0});  // before the body is built
    // Fifty steps of 0.02 s make one second, so 1 unit per second should bring x to 1. The
    // tolerance of 0.03 leaves room for a little more than one step's travel of 0.02.
    Steps(50);
    EXPECT_NEAR(ball->transform().position().x, 1.0f, 0.03f);
    EXPECT_NEAR(ball->velocity().x, 1.0f, 1e-5f);

    ball->useGravity = true;
    // One second of falling from rest. The ball started at y = 5 and drops about 4.9, far to the
    // side of the mover at x = 10, so nothing touches it.
    Steps(50);
    EXPECT_NEAR(ball->velocity().y, -9.81f, 0.05f);

    // One unit in ten steps is 0.1 per 0.02 s, which gives the 5 units per second expected below.
    Slide(mover, {10, 0, 0}, {10, 0, 1}, 10);
    EXPECT_NEAR(moverBody->velocity().z, 5.0f, 1e-3f) << "derived from the move of its transform";
    // A velocity set on a kinematic body must not show up when read back, since its velocity comes
    // from how far its transform moved.
    moverBody->SetVelocity({0, 100, 0});
    EXPECT_NEAR(moverBody->velocity().y, 0.0f, 1e-6f);
    // A step without a move has to bring the derived velocity back to zero; the last slide step
    // must not linger.
    Steps(1);
    EXPECT_NEAR(moverBody->velocity().z, 0.0f, 1e-6f) << "standing still";
}

TEST_F(PhysicsFixture, RaycastFindsTheNearestColliderWhereItsTransformIsNow) {
    GameObject* wall = StaticBox("wall", {0, 0, 5}, {4, 4, 1});
    GameObject* gate = StaticBox("gate", {0, 0, 2}, {4, 4, 1}, true);
    GameObject* cart = GameObject::Create("cart");
    cart->transform().SetPosition({10, 0, 0});
    cart->AddComponent<Rigidbody>()->useGravity = false;
    // The two boxes have no Rigidbody of their own and hang below the cart, so both become parts
    // of the cart's single body.
    StaticBox("front", {10, 0, -1}, {1, 1, 1}, false, &cart->transform());
    GameObject* back = StaticBox("back", {10, 0, 1}, {1, 1, 1}, false, &cart->transform());
    Steps(1);

    RaycastHit hit;
    // The wall is centred at z = 5 and is 1 deep, so its near face lies at 4.5. The gate's face at
    // 1.5 is closer, but triggers are passed over unless the last argument asks for them.
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider, wall->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, true));
    EXPECT_EQ(hit.collider, gate->GetComponent<BoxCollider>());
    // A reach of 4 ends short of the wall's face at 4.5. The gate is within reach, yet as a
    // trigger it does not count here.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 4, hit));

    wall->transform().SetPosition({0, 0, 8});
    // The step comes between the move and the new ray; the near face is then at 8 - 0.5 = 7.5.
    Steps(1);
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);

    // Coming from z = 5 towards -z, the ray meets the face of "back" at 1.5 before it gets to
    // "front". The hit has to name that box, while the body still resolves to the cart.
    ASSERT_TRUE(world.Raycast({10, 0, 5}, {0, 0, -1}, 100, hit));
    EXPECT_EQ(hit.collider, back->GetComponent<BoxCollider>()) << "the part of a body that was hit";
    EXPECT_EQ(hit.collider->attachedRigidbody(), cart->GetComponent<Rigidbody>());
}

// ---- determinism --------------------------------------------------------------------------------

class EventLog : public Component {
public:
    // Shared by the logs of one run, so the list keeps the order of events across objects. Set it
    // before the first frame, because the callbacks write through it. The sign "|" marks a
    // collision and ">" a trigger.
    std::vector<std::string>* out = nullptr;
    void OnCollisionEnter(const Collision& c) override { out->push_back(gameObject()->name() + "|" + c.gameObject->name()); }
    void OnTriggerEnter(Collider& other) override { out->push_back(gameObject()->name() + ">" + other.gameObject()->name()); }
};

// Holds names and numbers instead of pointers, so it can be compared after the world it came from
// is gone.
struct Trace {
    std::vector<float> poses;
    std::vector<std::string> events;
};

// A pile of boxes and balls dropped on a ramp, a kinematic pusher sweeping through them, a bar and
// a trigger in its way. The world is made before the runtime, so the objects go first at the end.
Trace RunPile() {
    PhysicsWorld world;
    Runtime rt;
    rt.AddService(&world);
    Trace trace;
    std::vector<GameObject*> watched;
    auto log = [&](GameObject* go) { go->AddComponent<EventLog>()->out = &trace.events; };

    GameObject* ground = GameObject::Create("ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->transform().SetEulerAngles({0, 0, 8});
    ground->AddComponent<BoxCollider>()->size = {30, 1, 30};
    GameObject* gate = GameObject::Create("gate");
    gate->transform().SetPosition({2, 1, 0});
    auto* gateBox = gate->AddComponent<BoxCollider>();
    gateBox->size = {1, 2, 4};
    gateBox->isTrigger = true;
    log(gate);
    // Odd pieces are balls and even ones boxes, each with its own tilt, offset and mass so that
    // the pile falls unevenly. Piece 4, for example, is a box at (0.3, 5.4, 0) with mass 2.
    for (int i = 0; i < 8; ++i) {
        GameObject* go = GameObject::Create("piece" + std::to_string(i));
        go->transform().SetPosition({0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 2)});
        go->transform().SetEulerAngles({10.0f * static_cast<float>(i), 5.0f * static_cast<float>(i), 0});
        if (i % 2) go->AddComponent<SphereCollider>()->radius = 0.45f;
        else go->AddComponent<BoxCollider>()->size = {0.9f, 0.9f, 0.9f};
        go->AddComponent<Rigidbody>()->mass = 1.0f + 0.25f * static_cast<float>(i);
        log(go);
        watched.push_back(go);
    }
    GameObject* bar = GameObject::Create("bar");
    bar->transform().SetPosition({4, 0.9f, 0});
    bar->AddComponent<BoxCollider>()->size = {0.1f, 0.1f, 3};
    bar->AddComponent<Rigidbody>()->fallOnFirstContact = true;
    log(bar);
    watched.push_back(bar);
    GameObject* pusher = GameObject::Create("pusher");
    pusher->transform().SetPosition({-6, 0.6f, 0});
    pusher->AddComponent<CapsuleCollider>()->direction = 2;
    pusher->AddComponent<Rigidbody>()->isKinematic = true;
    log(pusher);

    for (int f = 0; f < 200; ++f) {
        // The pile has 60 frames, 1.2 s, to fall first. The remaining 140 moves of 0.08 cover 11.2
        // units, taking the pusher from x = -6 to 5.2, past the gate at 2 and the bar at 4.
        if (f >= 60) pusher->transform().Translate({0.08f, 0, 0});
        rt.Frame(0.02);
    }
    // Just the bodies moved by the simulation are recorded, seven floats apiece: 63 for the eight
    // pieces and the bar.
    for (GameObject* go : watched) {
        const Vector3 p = go->transform().position();
        const Quaternion q = go->transform().rotation();
        trace.poses.insert(trace.poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return trace;
}

TEST(PhysicsDeterminism, TwoFreshWorldsGiveTheSameResult) {
    const Trace first = RunPile();
    // The first world and runtime were destroyed when RunPile returned, so anything they left
    // behind in static state could show up here as a difference.
    const Trace second = RunPile();
    // These checks prove that the run had a trigger and a bar contact in it; without them two runs
    // in which nothing happened would count as equal.
    ASSERT_FALSE(first.events.empty());
    EXPECT_NE(std::find(first.events.begin(), first.events.end(), "gate>pusher"), first.events.end());
    EXPECT_NE(std::find_if(first.events.begin(), first.events.end(), [](const std::string& e) { return e.starts_with("bar|"); }),
              first.events.end());
    EXPECT_EQ(first.events, second.events);
    EXPECT_EQ(first.poses, second.poses);  // bit for bit
}

// A collider joins the body above it however it comes to lie below it: moved there itself, or
// carried by an ancestor that is moved, and it leaves the body the same ways.
TEST_F(PhysicsFixture, AColliderMovedUnderABodyBecomesPartOfIt) {
    GameObject* carrier = KinematicBox("carrier", {0, 0, 0}, {1, 1, 1});
    auto* carrierBody = carrier->GetComponent<Rigidbody>();
    GameObject* holder = GameObject::Create("holder");
    GameObject* part = StaticBox("part", {5, 0, 0}, {1, 1, 1}, false, &holder->transform());
    auto* partBox = part->GetComponent<BoxCollider>();
    GameObject* loose = StaticBox("loose", {-5, 0, 0}, {1, 1, 1});
    auto* looseBox = loose->GetComponent<BoxCollider>();
    Steps(2);
    // The part starts out attached to nothing, so the attachment seen later can come from the
    // reparenting alone.
    ASSERT_EQ(partBox->attachedRigidbody(), nullptr);

    holder->transform().SetParent(&carrier->transform());  // the part's own parent stays the same
    Steps(1);
    EXPECT_EQ(partBox->attachedRigidbody(), carrierBody) << "carried under the body by its parent";

    loose->transform().SetParent(&carrier->transform());
    Steps(1);
    EXPECT_EQ(looseBox->attachedRigidbody(), carrierBody) << "moved under the body itself";

    // The holder takes the part with it while the loose box stays: one part leaving must not
    // detach the others.
    holder->transform().SetParent(nullptr);
    Steps(1);
    EXPECT_EQ(partBox->attachedRigidbody(), nullptr) << "carried away with its parent";
    EXPECT_EQ(looseBox->attachedRigidbody(), carrierBody);
}

}  // namespace
