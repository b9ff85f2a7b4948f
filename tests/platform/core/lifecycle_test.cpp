// The component lifecycle: which steps run, in which order, across activation, disabling and
// destruction, checked against a recorded trace.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/runtime.h"

namespace {

// Where the probes write, or null to record nothing. It is global so that a probe made anywhere
// through AddComponent finds it without being handed a list.
std::vector<std::string>* g_trace = nullptr;

// Logs each lifecycle step as its id, a dot and the step's name, so "q.Start" is the Start of the
// probe called q.
class Probe : public Component {
public:
    explicit Probe(std::string i = "p") : id(std::move(i)) {}
    std::string id;
    // Runs inside Update, after the step is logged, and lets a test destroy or add components in
    // the middle of a frame.
    std::function<void(Probe&)> onUpdate;
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override {
        Log("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }

private:
    void Log(const char* step) {
        if (g_trace) g_trace->push_back(id + "." + step);
    }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { g_trace = &trace; }
    // Members are destroyed in reverse order, so trace goes before rt. With the pointer cleared, a
    // probe that logs while the runtime shuts down does not write into a dead vector.
    void TearDown() override { g_trace = nullptr; }
    // Returns the steps logged since the last call and empties the list, so each expectation
    // covers one stretch of the test. A bare call throws away steps that are of no interest.
    std::vector<std::string> Take() {
        auto t = trace;
        trace.clear();
        return t;
    }
    using V = std::vector<std::string>;
    Runtime rt;
    std::vector<std::string> trace;
};

TEST_F(Lifecycle, AddedToActiveObjectAwakesAtOnceAndStartsOnFirstFrame) {
    auto* go = GameObject::Create("a");
    // Awake and OnEnable have run by the time AddComponent returns, while Start waits for the next
    // frame and comes right before the first Update.
    go->AddComponent<Probe>();
    EXPECT_EQ(Take(), (V{"p.Awake", "p.OnEnable"}));
    rt.Frame(0.02);
    EXPECT_EQ(Take(), (V{"p.Start", "p.Update", "p.LateUpdate"}));
    rt.Frame(0.02);
    EXPECT_EQ(Take(), (V{"p.Update", "p.LateUpdate"}));
}

TEST_F(Lifecycle, CreatedInactiveThenActivated) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    go->AddComponent<Probe>();
    // A whole frame passes over the inactive object without even an Awake; that step is put off
    // until the object is first activated.
    rt.Frame(0.02);
    EXPECT_TRUE(Take().empty());
    go->SetActive(true);
    EXPECT_EQ(Take(), (V{"p.Awake", "p.OnEnable"}));
    rt.Frame(0.02);
    EXPECT_EQ(Take(), (V{"p.Start", "p.Update", "p.LateUpdate"}));
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(Take(), (V{"p.OnDisable", "p.OnEnable"}));  // Awake and Start only once
    rt.Frame(0.02);
    EXPECT_EQ(Take(), (V{"p.Update", "p.LateUpdate"}));
}

TEST_F(Lifecycle, DeactivatedByParentStopsUpdatesAndResumesWithoutAwake) {
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", &parent->transform());
    child->AddComponent<Probe>();
    rt.Frame(0.02);
    Take();
    // Switching off the parent changes the child's activeInHierarchy but leaves its activeSelf
    // alone, which is why the child comes back by itself when the parent does.
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(Take(), (V{"p.OnDisable"}));
    rt.Frame(0.02);
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (V{"p.OnEnable"}));
}

TEST_F(Lifecycle, DisabledComponentNeitherUpdatesNorStartsUntilEnabled) {
    auto* go = GameObject::Create("a");
    auto* p = go->AddComponent<Probe>();
    // Disabled before its first frame, so Start is still owed. It is not lost: it runs in the
    // first frame after the component is enabled again.
    p->SetEnabled(false);
    Take();
    rt.Frame(0.02);
    EXPECT_TRUE(Take().empty());
    p->SetEnabled(true);
    rt.Frame(0.02);
    EXPECT_EQ(Take(), (V{"p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyedWhileInactiveGetsOnDestroyButNoOnDisable) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Probe>();
    rt.Frame(0.02);
    // OnDisable is logged here and thrown away by Take, and destruction must not send it a second
    // time.
    go->SetActive(false);
    Take();
    Object::Destroy(go);
    rt.Frame(0.02);
    EXPECT_EQ(Take(), (V{"p.OnDestroy"}));
}

TEST_F(Lifecycle, NeverAwokenComponentGetsNoOnDestroy) {
    auto* go = GameObject::Create("a");
    // Inactive before the probe is added, so Awake never runs. OnDestroy is its counterpart and is
    // left out as well.
    go->SetActive(false);
    go->AddComponent<Probe>();
    Object::Destroy(go);
    rt.Frame(0.02);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, DestroyedDuringItsOwnUpdateFinishesTheFrame) {
    auto* go = GameObject::Create("a");
    auto* p = go->AddComponent<Probe>();
    // The handle reads as empty once its target is destroyed, so it can be asked after the frame,
    // when the plain pointer no longer may be used.
    Ref<Probe> ref(p);
    rt.Frame(0.02);
    Take();
    p->onUpdate = [](Probe& self) { Object::Destroy(&self); };
    rt.Frame(0.02);
    // Destruction is deferred to the end of the frame: LateUpdate still runs.
    EXPECT_EQ(Take(), (V{"p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    rt.Frame(0.02);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, AddedDuringAnotherUpdateStartsNextFrame) {
    auto* go = GameObject::Create("a");
    auto* p = go->AddComponent<Probe>();
    rt.Frame(0.02);
    Take();
    p->onUpdate = [](Probe& self) {
        // Awake and OnEnable of q run right here, inside p's Update. For the rest of this frame q
        // gets no Start, Update or LateUpdate; in the next one its Start comes before p's Update.
        self.gameObject()->AddComponent<Probe>("q");
        // Clears the hook so that the next frame does not add another q.
        self.onUpdate = nullptr;
    };
    rt.Frame(0.02);
    EXPECT_EQ(Take(), (V{"p.Update", "q.Awake", "q.OnEnable", "p.LateUpdate"}));
    rt.Frame(0.02);
    EXPECT_EQ(Take(), (V{"q.Start", "p.Update", "q.Update", "p.LateUpdate", "q.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyingAParentTakesChildrenAndEmptiesHandles) {
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", &parent->transform());
    // The child's probe is added before the parent's, so the parent-first order expected at the
    // end comes from the hierarchy and not from the order of adding.
    child->AddComponent<Probe>("c");
    parent->AddComponent<Probe>();
    Ref<GameObject> childRef(child), parentRef(parent);
    rt.Frame(0.02);
    Take();
    Object::Destroy(parent);
    EXPECT_TRUE(childRef);  // deferred
    rt.Frame(0.02);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(parentRef);
    auto t = Take();
    // Parent before child, and every OnDisable before any OnDestroy.
    ASSERT_EQ(t.size(), 8u);
    // The first four entries are the Update and LateUpdate of both probes in their last frame.
    // Their order is not checked here, so the comparison starts at the fifth.
    EXPECT_EQ(std::vector<std::string>(t.begin() + 4, t.end()),
              (V{"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsTheObject) {
    auto* go = GameObject::Create("a");
    auto* p = go->AddComponent<Probe>();
    auto* q = go->AddComponent<Probe>("q");
    rt.Frame(0.02);
    Take();
    // Destroyed between frames, p still gets its Update and LateUpdate in the frame that follows
    // and is taken away at its end.
    Object::Destroy(p);
    rt.Frame(0.02);
    EXPECT_EQ(Take(), (V{"p.Update", "q.Update", "p.LateUpdate", "q.LateUpdate", "p.OnDisable", "p.OnDestroy"}));
    // Both components are of the same type, so the lookup returning q shows that p is really off
    // the object.
    EXPECT_EQ(go->GetComponent<Probe>(), q);
}

TEST(Transform, WorldPoseThroughParents) {
    Runtime rt;
    auto* parent = GameObject::Create("parent");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    auto* child = GameObject::Create("child", &parent->transform());
    child->transform().SetLocalPosition({0, 0, 2});
    // A quarter turn about the up axis takes the parent's +z to world +x, so the child's offset of
    // 2 along z lands at x = 10 + 2 = 12 with z = 0.
    const Vector3 p = child->transform().position();
    EXPECT_NEAR(p.x, 12, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    EXPECT_NEAR(child->transform().forward().x, 1, 1e-5);
    // Reparenting keeps the world pose.
    child->transform().SetParent(nullptr);
    EXPECT_NEAR(child->transform().position().x, 12, 1e-5);
    // Turning about a point: a quarter turn about the origin's up axis takes +x to -z.
    auto* o = GameObject::Create("o");
    o->transform().SetPosition({1, 0, 0});
    o->transform().RotateAround(Vector3::zero(), Vector3::up(), 90);
    EXPECT_NEAR(o->transform().position().z, -1, 1e-5);
    // RotateAround turns the object itself as well as moving it around the point.
    EXPECT_NEAR(o->transform().eulerAngles().y, 90, 1e-3);
    // The parent's local +x points to world -z, so the point lands at (10, 0, -1), and the inverse
    // must bring it back to x = 1.
    const Vector3 w = parent->transform().TransformPoint({1, 0, 0});
    EXPECT_NEAR(w.z, -1, 1e-5);
    const Vector3 back = parent->transform().InverseTransformPoint(w);
    EXPECT_NEAR(back.x, 1, 1e-5);
}

// The world values a transform keeps between reads against the ones its chain of local values
// gives afresh, after each kind of change anywhere above it; including a change two levels up
// right after the transform in between was changed and only the lowest one was read.
TEST(Transform, KeptWorldValuesFollowEveryChangeAbove) {
    Runtime rt;
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b", &a->transform());
    auto* c = GameObject::Create("c", &b->transform());
    auto* d = GameObject::Create("d");
    d->transform().SetPosition({-3, 1, 2});
    b->transform().SetLocalPosition({0, 1, 0});
    c->transform().SetLocalPosition({1, 0, 2});
    c->transform().SetLocalScale({1, 2, 1});
    Transform& t = c->transform();
    // Works out the world pose of c from local values alone, walking up the parents it has at that
    // moment, and compares it with what the transform returns. Call it after each change; the
    // step's name goes into the failure message.
    auto expectFresh = [&](const char* step) {
        SCOPED_TRACE(step);
        Vector3 p = t.localPosition();
        Quaternion q = t.localRotation();
        Vector3 s = t.localScale();
        Matrix4x4 m = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
        for (const Transform* u = t.parent(); u; u = u->parent()) {
            // At each level the parent's scale applies first, then its rotation, then its
            // position. The order matters: with scale 2 and a turn of 90 degrees about up, (0, 0,
            // 1) becomes (2, 0, 0) before the position is added.
            p = u->localPosition() + u->localRotation() * Vector3::Scale(u->localScale(), p);
            q = u->localRotation() * q;
            s = Vector3::Scale(u->localScale(), s);
            m = Matrix4x4::TRS(u->localPosition(), u->localRotation(), u->localScale()) * m;
        }
        EXPECT_LT(Vector3::Distance(t.position(), p), 1e-4f);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped.
        EXPECT_GT(std::abs(Quaternion::Dot(t.rotation(), q)), 1 - 1e-5f);
        EXPECT_LT(Vector3::Distance(t.lossyScale(), s), 1e-5f);
        const Matrix4x4 kept = t.localToWorldMatrix();
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(kept.m[i], m.m[i], 1e-4f) << i;
    };
    // The changes run in this order and build on each other. The chain is a, b, c until b moves
    // under d, and after the last entry b has no parent at all.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"grandparent moved", [&] { a->transform().SetPosition({5, 0, -1}); }},
        {"grandparent turned", [&] { a->transform().SetRotation(Quaternion::Euler(0, 90, 0)); }},
        {"grandparent scaled", [&] { a->transform().SetLocalScale({2, 2, 2}); }},
        {"parent's local pose", [&] { b->transform().SetLocalEulerAngles({30, 0, 0}); }},
        {"itself", [&] { t.SetLocalRotation(Quaternion::Euler(0, 0, 45)); }},
        {"parent, then grandparent", [&] {
             b->transform().SetLocalPosition({0, 2, 0});
             // This read brings the kept values of c up to date between the two changes, so the
             // later move of a has to reach c through b all over again.
             t.position();
             a->transform().SetPosition({0, 0, 7});
         }},
        {"parent moved under another", [&] { b->transform().SetParent(&d->transform(), false); }},
        {"new grandparent turned", [&] { d->transform().RotateAround(Vector3::zero(), Vector3::up(), 60); }},
        {"parent off the chain", [&] { b->transform().SetParent(nullptr); }},
    };
    expectFresh("start");
    for (const auto& [name, change] : changes) {
        // The counter has to differ after each change, even one made to an ancestor, because
        // readers that hold on to a pose compare it to learn that the pose is stale.
        const uint32_t before = t.changes();
        change();
        EXPECT_NE(t.changes(), before) << name << ": a reader that kept the pose would not know";
        expectFresh(name);
    }
    const uint32_t still = t.changes();
    // The reverse case: d is no longer an ancestor, so moving it must leave both the pose and the
    // counter of c as they were.
    d->transform().SetPosition({9, 9, 9});  // off the chain now
    expectFresh("a former grandparent moved");
    EXPECT_EQ(t.changes(), still);
}

TEST(FindObjectOfType, OnlyActiveObjects) {
    Runtime rt;
    std::vector<std::string> trace;
    // No fixture sets the pointer here, so the test does it by hand and clears it at the end,
    // before the local list it points to is destroyed.
    g_trace = &trace;
    auto* a = GameObject::Create("a");
    a->AddComponent<Probe>();
    auto* b = GameObject::Create("b");
    auto* pb = b->AddComponent<Probe>();
    a->SetActive(false);
    // The probe on the inactive object was created first, yet the search passes over it and finds
    // the active one. With both inactive it returns null.
    EXPECT_EQ(FindObjectOfType<Probe>(), pb);
    b->SetActive(false);
    EXPECT_EQ(FindObjectOfType<Probe>(), nullptr);
    g_trace = nullptr;
}

}  // namespace
