// Trigger entries and contact-begin callbacks: who hears them, how often, and what stops them.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "physics_fixture.h"

namespace {

// Matches by collider identity; each true comparison adds one. Repeated contacts with the same
// collider all count, which lets callers tell exactly once from at least once.
int ContactsFrom(const Recorder& r, const Collider* other) {
    int n = 0;
    for (const Collision& c : r.contacts) n += c.collider == other;
    return n;
}
int TriggersFrom(const Recorder& r, const Collider* other) {
    int n = 0;
    for (const Collider* c : r.triggers) n += c == other;
    return n;
}

// Both objects must hear each entry, and each is handed the other's collider. Staying inside,
// moving about inside and leaving add nothing; only a new entry after leaving does.
TEST_F(PhysicsFixture, TriggerEntersOncePerEntryAndAgainAfterComingBack) {
    GameObject* gate = StaticBox("gate", {0, 1, 0}, {2, 2, 2}, true);
    auto* gateLog = gate->AddComponent<Recorder>();
    GameObject* horse = KinematicBox("horse", {-5, 1, 0}, {1, 1, 1});
    auto* horseLog = horse->AddComponent<Recorder>();
    Steps(1);

    Slide(horse, {-5, 1, 0}, {0, 1, 0}, 20);
    // Stops the test here on a wrong count, since the next line indexes the first entry.
    ASSERT_EQ(gateLog->triggers.size(), 1u);
    EXPECT_EQ(gateLog->triggers[0], horse->GetComponent<BoxCollider>());
    ASSERT_EQ(horseLog->triggers.size(), 1u);
    EXPECT_EQ(horseLog->triggers[0], gate->GetComponent<BoxCollider>());

    Steps(30);                                           // standing inside
    Slide(horse, {0, 1, 0}, {0.4f, 1, 0.3f}, 10);        // moving about inside
    Slide(horse, {0.4f, 1, 0.3f}, {5, 1, 0}, 20);        // and out
    EXPECT_EQ(gateLog->triggers.size(), 1u);

    Slide(horse, {5, 1, 0}, {0, 1, 0}, 20);              // back in
    EXPECT_EQ(gateLog->triggers.size(), 2u);
    EXPECT_EQ(horseLog->triggers.size(), 2u);
    // A trigger overlap must not be reported as a contact as well.
    EXPECT_TRUE(gateLog->contacts.empty());
    EXPECT_TRUE(horseLog->contacts.empty());
}

// A kinematic body moved by its transform meets everything that does not move by itself.
enum class Target { StaticTrigger, StaticSolid, RestingBar, SleepingBox };
struct MeetCase {
    std::string name;
    Target target;
    bool trigger;
    bool exactlyOnce;  // the target cannot be pushed away and come back
    // Lets GoogleTest print the case name in failure messages instead of the raw bytes of the
    // struct.
    friend void PrintTo(const MeetCase& c, std::ostream* os) { *os << c.name; }
};

class KinematicMover : public PhysicsFixture, public ::testing::WithParamInterface<MeetCase> {};

// Slides a kinematic box right through each kind of target and checks that both sides hear it,
// through the right callback and not the other one.
TEST_P(KinematicMover, MeetsWhatStandsStill) {
    const MeetCase& p = GetParam();
    GameObject* target = nullptr;
    switch (p.target) {
    case Target::StaticTrigger: target = StaticBox("target", {0, 0.5f, 0}, {1, 1, 1}, true); break;
    case Target::StaticSolid: target = StaticBox("target", {0, 0.5f, 0}, {1, 1, 1}); break;
    case Target::RestingBar: target = RestingBar("target", {0, 0.5f, 0}, {0.1f, 0.1f, 3}); break;
    case Target::SleepingBox:
        // The box needs ground to settle on before it can sleep. Adding a Rigidbody to what
        // StaticBox made is what turns it into a moving body.
        StaticBox("ground", {0, -0.5f, 0}, {40, 1, 40});
        target = StaticBox("target", {0, 0.5f, 0}, {1, 1, 1});
        target->AddComponent<Rigidbody>();
        break;
    }
    auto* targetLog = target->AddComponent<Recorder>();
    GameObject* mover = KinematicBox("mover", {-4, 0.5f, 0}, {1, 1, 1});
    auto* moverLog = mover->AddComponent<Recorder>();
    // The 200 steps give the box time to come to rest and fall asleep; the other targets are ready
    // after one.
    Steps(p.target == Target::SleepingBox ? 200 : 1);
    if (p.target == Target::SleepingBox) {
        // Without this the case could pass with a box that is still awake, and would say nothing
        // about sleeping ones.
        ASSERT_TRUE(target->GetComponent<Rigidbody>()->IsSleeping());
    }

    Slide(mover, {-4, 0.5f, 0}, {4, 0.5f, 0}, 80);

    auto* targetCollider = target->GetComponent<BoxCollider>();
    auto* moverCollider = mover->GetComponent<BoxCollider>();
    // Both helpers have the same signature, so the case picks which one must find the other
    // collider and which must find none.
    auto heard = p.trigger ? TriggersFrom : ContactsFrom;
    auto wrongKind = p.trigger ? ContactsFrom : TriggersFrom;
    if (p.exactlyOnce) {
        EXPECT_EQ(heard(*targetLog, moverCollider), 1);
        EXPECT_EQ(heard(*moverLog, targetCollider), 1);
    } else {
        EXPECT_GE(heard(*targetLog, moverCollider), 1);
        EXPECT_GE(heard(*moverLog, targetCollider), 1);
    }
    EXPECT_EQ(wrongKind(*targetLog, moverCollider), 0);
    EXPECT_EQ(wrongKind(*moverLog, targetCollider), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, KinematicMover,
                         ::testing::Values(MeetCase{"StaticTrigger", Target::StaticTrigger, true, true},
                                           MeetCase{"StaticSolid", Target::StaticSolid, false, true},
                                           MeetCase{"RestingBar", Target::RestingBar, false, false},
                                           MeetCase{"SleepingBox", Target::SleepingBox, false, false}),
                         [](const auto& info) { return info.param.name; });

// Follows one hit through two hierarchies. The bar is a child of the hurdle but has its own body,
// so the hurdle must hear nothing. The horse's collider sits on a child of the object with the
// body, so both child and root must hear.
TEST_F(PhysicsFixture, ChildBarHearsItsOwnContactAndFalls) {
    GameObject* hurdle = StaticBox("hurdle", {0, 0, 0}, {0.2f, 1.4f, 0.2f});  // a wing, off the path
    // Moves the wing to z = 2, while the horse travels along z = 0 with a box only 0.6 deep.
    hurdle->GetComponent<BoxCollider>()->center = {0, 0.7f, 2};
    auto* hurdleLog = hurdle->AddComponent<Recorder>();
    GameObject* bar = RestingBar("bar", {0, 1.0f, 0}, {0.1f, 0.1f, 3}, &hurdle->transform());
    auto* barLog = bar->AddComponent<Recorder>();

    // The horse's body is a rigid body on the root; its collider sits on a child object.
    GameObject* horse = GameObject::Create("horse");
    horse->transform().SetPosition({-3, 0, 0});
    horse->AddComponent<Rigidbody>()->isKinematic = true;
    auto* horseLog = horse->AddComponent<Recorder>();
    GameObject* body = GameObject::Create("body", &horse->transform());
    auto* bodyBox = AddBox(body, {1.6f, 1.6f, 0.6f});
    bodyBox->center = {0, 0.8f, 0};
    auto* bodyLog = body->AddComponent<Recorder>();

    Steps(50);
    const Vector3 rest = bar->transform().position();
    // Compared exactly: after 50 steps, a full second, the bar must not have sunk at all, although
    // it has a body and nothing beneath it.
    EXPECT_EQ(rest, Vector3(0, 1.0f, 0)) << "a resting bar floats where it was put";

    // The front of the horse's box is 0.8 ahead of its root and the bar's near face is at -0.05,
    // so they meet when the root is near -0.85, at about step 22 of 25.
    Slide(horse, {-3, 0, 0}, {-0.5f, 0, 0}, 25);  // 0.1 a step: 5 units a second
    ASSERT_EQ(barLog->contacts.size(), 1u);
    const Collision& hit = barLog->contacts[0];
    EXPECT_EQ(hit.collider, bodyBox);
    EXPECT_EQ(hit.gameObject, body);
    EXPECT_EQ(hit.thisCollider, bar->GetComponent<BoxCollider>());
    EXPECT_GT(hit.normal.x, 0.5f) << "pointing from the horse towards the bar";
    // Velocity of the other side minus one's own. For the bar that is 5 - 0 = 5; for the horse
    // below it is 0 - 5 = -5.
    EXPECT_NEAR(hit.relativeVelocity.x, 5.0f, 0.01f);
    EXPECT_TRUE(bar->GetComponent<Rigidbody>()->hasFallen());

    for (Recorder* r : {bodyLog, horseLog}) {
        ASSERT_EQ(r->contacts.size(), 1u);
        EXPECT_EQ(r->contacts[0].collider, bar->GetComponent<BoxCollider>());
        // The root has no collider of its own, so its recorder too must name the child's box as
        // the one that was hit.
        EXPECT_EQ(r->contacts[0].thisCollider, bodyBox);
        EXPECT_NEAR(r->contacts[0].relativeVelocity.x, -5.0f, 0.01f);
    }
    EXPECT_TRUE(hurdleLog->contacts.empty()) << "the bar's contact is its own, not its parent's";

    // Half a second is enough for a bar that has been knocked loose to drop well below its resting
    // height.
    Steps(25);
    EXPECT_LT(bar->transform().position().y, rest.y - 0.3f);
}

// What a component does in its callback takes effect for every later callback of the same step.
class Remover : public Component {
public:
    std::function<void()> act;
    void OnCollisionEnter(const Collision&) override {
        // Runs the action on the first contact only; clearing it afterwards keeps later contacts
        // from repeating the removal.
        if (act) act();
        act = nullptr;
    }
};

// Counts into the test, so the count outlives a destroyed listener.
class Listener : public Component {
public:
    // Must be set before the first contact, because the callback writes through it without a
    // check. The int has to outlive the listener.
    int* calls = nullptr;
    void OnCollisionEnter(const Collision&) override { ++*calls; }
};

struct RemovalCase {
    std::string name;
    std::function<void(GameObject* bar, Listener* late)> act;
    bool barStillTouchable;  // the collider itself is still there for the other side
    friend void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }
};

class RemovedInCallback : public PhysicsFixture, public ::testing::WithParamInterface<RemovalCase> {};

// The first callback on the bar removes something, and every callback due after it must respect
// that, first on the bar itself and then on the mover's side of the same pair.
TEST_P(RemovedInCallback, HearsNothingMore) {
    // The bar is made first, so its side of the pair is called first.
    GameObject* bar = RestingBar("bar", {0, 0.5f, 0}, {0.1f, 0.1f, 3});
    auto* remover = bar->AddComponent<Remover>();
    int lateCalls = 0;
    // Added after the remover, so its turn comes later for the same contact. Any call counted here
    // means the removal took effect too late.
    auto* late = bar->AddComponent<Listener>();
    late->calls = &lateCalls;
    // Captures locals by reference, which holds because the action runs during the slides below,
    // while this test body is still active.
    remover->act = [&] { GetParam().act(bar, late); };
    GameObject* mover = KinematicBox("mover", {-2, 0.5f, 0}, {1, 1, 1});
    auto* moverLog = mover->AddComponent<Recorder>();
    // Fetched before the slide, since some cases destroy the collider. Afterwards it serves only
    // as an address to compare with.
    auto* barCollider = bar->GetComponent<BoxCollider>();
    Steps(1);

    Slide(mover, {-2, 0.5f, 0}, {0, 0.5f, 0}, 20);
    EXPECT_EQ(lateCalls, 0);
    if (GetParam().barStillTouchable) {
        EXPECT_GE(ContactsFrom(*moverLog, barCollider), 1);
    } else {
        EXPECT_EQ(moverLog->contacts.size(), 0u);
        // Goes out and back in, because a collider that was still present would report a new
        // contact on the second entry.
        Slide(mover, {0, 0.5f, 0}, {-2, 0.5f, 0}, 20);
        Slide(mover, {-2, 0.5f, 0}, {0, 0.5f, 0}, 20);
        EXPECT_EQ(moverLog->contacts.size(), 0u);
    }
}

// The first two cases remove only the late listener and leave the bar solid, so the mover still
// hears the hit. The other four take away the collider or the whole object, so the mover must hear
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Removals, RemovedInCallback,
    ::testing::Values(
        RemovalCase{"DisableComponent", [](GameObject*, Listener* late) { late->SetEnabled(false); }, true},
        RemovalCase{"DestroyComponent", [](GameObject*, Listener* late) { Object::Destroy(late); }, true},
        RemovalCase{"DisableCollider",
                    [](GameObject* bar, Listener*) { bar->GetComponent<BoxCollider>()->SetEnabled(false); }, false},
        RemovalCase{"DestroyCollider",
                    [](GameObject* bar, Listener*) { Object::Destroy(bar->GetComponent<BoxCollider>()); }, false},
        RemovalCase{"DeactivateObject", [](GameObject* bar, Listener*) { bar->SetActive(false); }, false},
        RemovalCase{"DestroyObject", [](GameObject* bar, Listener*) { Object::Destroy(bar); }, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
