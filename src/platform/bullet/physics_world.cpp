/*
 * Runs a Bullet simulation for the registered colliders and rigidbodies and answers ray and sphere
 * queries against it. Registering just records state; Bullet objects are made or remade at the
 * next step. A step settles which body owns each collider, rebuilds what changed, copies poses in,
 * simulates, copies poses out, and then reports pairs that have begun to touch. That order
 * matters: bodies need their parts' shapes, and callbacks run last because they may disable or
 * destroy anything. Each Bullet object's user pointer leads back to its ColliderState or BodyState
 * through their shared Tag base.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <LinearMath/btTransformUtil.h>

#include "platform/bullet/bullet_state.h"
#include "platform/physics.h"

using namespace physics_detail;

namespace {

// Worlds in order of construction, so the last one is the current one and destroying it makes the
// one before it current again. As a function-local static the list is created on first use.
std::vector<PhysicsWorld*>& LiveWorlds() {
    static std::vector<PhysicsWorld*> worlds;
    return worlds;
}

// A pair of colliders touching after a step, keyed by their instance ids (smaller first).
struct ContactRecord {
    uint64_t key = 0;
    // The order in which the step found the record. It breaks ties between equal keys.
    uint32_t seq = 0;
    ::Collider* a = nullptr;
    ::Collider* b = nullptr;
    bool trigger = false;
    Vector3 point;
    Vector3 normal;  // from b towards a
    Vector3 velocityA, velocityB;
};

bool SameKey(const ContactRecord& x, const ContactRecord& y) { return x.key == y.key; }
// Sorts by key, then by discovery. std::sort is not stable, so without seq the record that
// survives the removal of duplicates would be arbitrary; with it, the first one found is kept.
bool KeyOrder(const ContactRecord& x, const ContactRecord& y) {
    return x.key != y.key ? x.key < y.key : x.seq < y.seq;
}

// Destroy and deactivation take effect at the end of the frame or at once; either way an object that
// is on its way out, or under one that is, hears nothing more.
bool StillThere(const Component* c) {
    if (!c->isActiveAndEnabled() || c->destroyed()) return false;
    for (const Transform* t = &c->transform(); t; t = t->parent())
        if (t->gameObject()->destroyed()) return false;
    return true;
}

// The clamp keeps the result usable both as an index into the 32 layer masks and as a shift count.
int LayerIndex(const GameObject* go) { return std::clamp(go->layer, 0, 31); }

// Builds the Bullet shape with the scale already applied. Negative sizes and scales count by their
// magnitude, and every extent is kept at kTiny or more so that a zero size does not make a
// degenerate shape. The collider's center is not part of the shape; CenterOffset adds it to the
// pose.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s, Vector3 scale) {
    const Vector3 a{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    constexpr float kTiny = 1e-3f;
    switch (s.kind) {
    case ColliderShape::Box: {
        const btVector3 half(std::max(std::fabs(s.size.x) * a.x * 0.5f, kTiny),
                             std::max(std::fabs(s.size.y) * a.y * 0.5f, kTiny),
                             std::max(std::fabs(s.size.z) * a.z * 0.5f, kTiny));
        auto box = std::make_unique<btBoxShape>(half);
        // Bullet's default margin would eat a thin bar; keep it well inside the smallest extent.
        box->setMargin(std::min(btScalar(0.04), half.minAxis() == 0 ? half.x() : half[half.minAxis()] * btScalar(0.25)));
        return box;
    }
    // A sphere cannot be stretched, so the largest axis scales its radius: radius 0.5 under scale
    // (1, 3, 2) gives 1.5.
    case ColliderShape::Sphere:
        return std::make_unique<btSphereShape>(std::max(std::fabs(s.radius) * std::max({a.x, a.y, a.z}), kTiny));
    case ColliderShape::Capsule: {
        const int dir = std::clamp(s.direction, 0, 2);
        // The radius follows the larger of the two axes across the capsule, and the length follows
        // the axis along it.
        const float across = dir == 0 ? std::max(a.y, a.z) : (dir == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y));
        const float r = std::max(std::fabs(s.radius) * across, kTiny);
        const float length = std::fabs(s.height) * a[dir];
        // Bullet wants the length between the centres of the two caps, whereas height spans the
        // whole capsule: height 2 with radius 0.5 leaves 1. A height below the diameter gives 0,
        // which is a sphere.
        const float cylinder = std::max(length - 2.0f * r, 0.0f);
        if (dir == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
        if (dir == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    }
    return std::make_unique<btSphereShape>(kTiny);
}

// The snapshot that Rebuild stores as applied and Step compares with the component. A setting that
// should take effect while the body exists has to be part of it, or changing it triggers no
// rebuild.
BodyState::Settings ReadSettings(const Rigidbody& rb, bool fallen) {
    BodyState::Settings s;
    s.mass = rb.mass;
    s.drag = rb.drag;
    s.angularDrag = rb.angularDrag;
    s.kinematic = rb.isKinematic;
    s.gravity = rb.useGravity;
    s.fallOnFirstContact = rb.fallOnFirstContact;
    s.fallen = fallen;
    return s;
}

// Tolerates the rounding that comes from working out a relative pose anew. The origin limit is on
// the squared distance, so 1e-8 means 1e-4 units. The outer fabs on the dot product is needed
// because q and -q are the same rotation.
bool Near(const btTransform& x, const btTransform& y) {
    if ((x.getOrigin() - y.getOrigin()).length2() > 1e-8f) return false;
    return std::fabs(std::fabs(x.getRotation().dot(y.getRotation())) - 1.0f) < 1e-6f;
}

}  // namespace

struct PhysicsWorld::Impl {
    // Pairs that the group masks allow are still refused within one body, and between ignored layers.
    struct PairFilter : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        // Bullet asks this when two bounding boxes begin to overlap, before any contact is
        // computed. Both masks have to accept the other's group.
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            const Tag* t0 = TagOf(p0);
            const Tag* t1 = TagOf(p1);
            if (!t0 || !t1) return true;
            // A moving trigger counts as part of its owner here, so it does not react to that
            // body's solids. The null test matters: two colliders without a body both have a null
            // owner and must not be taken for parts of one body.
            const BodyState* b0 = OwnerBody(t0);
            if (b0 && b0 == OwnerBody(t1)) return false;
            return ((impl->layerMask[LayerOf(t0)] >> LayerOf(t1)) & 1u) != 0;
        }
        static const Tag* TagOf(const btBroadphaseProxy* p) {
            return static_cast<const Tag*>(static_cast<const btCollisionObject*>(p->m_clientObject)->getUserPointer());
        }
        // A body is filtered by the layer of its Rigidbody's object, whatever layers its solid
        // parts are on. A collider with an object of its own uses its own layer.
        static int LayerOf(const Tag* t) {
            return t->kind == Tag::Body ? LayerIndex(static_cast<const BodyState*>(t)->rb->gameObject())
                                        : LayerIndex(static_cast<const ColliderState*>(t)->collider->gameObject());
        }
    };

    // Bullet's default pools hold 4,096 contact manifolds and as many pair algorithms (3.6 MB made
    // up front); a course touches a few dozen pairs at once. Beyond a pool Bullet allocates.
    static btDefaultCollisionConstructionInfo Pools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 1024;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
        return info;
    }
    // The world is given pointers to the four members before it, so it must stay declared after
    // them: they are then constructed first and destroyed last.
    btDefaultCollisionConfiguration config{Pools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btEmptyShape emptyShape;
    PairFilter filter;
    uint32_t layerMask[32];

    std::vector<std::unique_ptr<ColliderState>> colliders;
    std::vector<std::unique_ptr<BodyState>> bodies;
    uint64_t nextOrder = 0;
    // Asks for a Regroup at the next step. Registering sets it, as does removing a Rigidbody,
    // because colliders may then belong to a different body.
    bool structureDirty = false;
    uint64_t hierarchySeen = 0;  // Transform::hierarchyChanges() when parents and roots last held
    // previous holds the touching pairs of the last step, sorted by key; current is the working
    // list for the step in progress; fresh holds pairs that were not touching the step before and
    // still have to be reported.
    std::vector<ContactRecord> previous, current, fresh;

    Impl() {
        world.setGravity(btVector3(0, btScalar(-9.81), 0));
        // Static colliders only move when game code moves them, and then their bounds are updated.
        world.setForceUpdateAllAabbs(false);
        // The filter keeps the address of this Impl and the broadphase keeps the address of the
        // filter, so an Impl must stay where it was constructed.
        filter.impl = this;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        // All bits set: every layer meets every other until IgnoreLayerCollision clears a bit.
        std::fill(std::begin(layerMask), std::end(layerMask), ~0u);
        previous.reserve(256);
        current.reserve(256);
        fresh.reserve(64);
    }

    // Components can outlive the world. Clearing their pointers makes a later OnDisable or
    // destructor skip the unregistering. Bullet objects leave the world before the states that own
    // them are freed, and bodies go before the colliders whose shapes they point to.
    ~Impl() {
        for (auto& cs : colliders) {
            if (cs->inWorld) world.removeCollisionObject(cs->object.get());
            cs->inWorld = false;
            cs->collider->world_ = nullptr;
            cs->collider->state_ = nullptr;
        }
        for (auto& b : bodies) {
            RemoveFromWorld(*b);
            b->rb->world_ = nullptr;
            b->rb->state_ = nullptr;
        }
        bodies.clear();
        colliders.clear();
    }

    // The body a tag belongs to: itself for a body, the owner for a collider, and null for a
    // collider that has no Rigidbody.
    static BodyState* OwnerBody(const Tag* t) {
        if (t->kind == Tag::Body) return const_cast<BodyState*>(static_cast<const BodyState*>(t));
        return static_cast<const ColliderState*>(t)->owner;
    }

    // ---- structure ------------------------------------------------------------------------------

    void RemoveFromWorld(BodyState& b) {
        if (b.inWorld) world.removeRigidBody(b.body.get());
        b.inWorld = false;
    }

    void RemoveObject(ColliderState& cs) {
        if (cs.inWorld) world.removeCollisionObject(cs.object.get());
        cs.inWorld = false;
    }

    // Undoes what Regroup decided for one collider and takes its own Bullet object away. For a
    // solid part the whole body leaves the world and is marked dirty, since its shape still points
    // at this part; it returns when Rebuild has made a shape without it. A trigger was never in
    // solids, so its owner is left alone.
    void Unplace(ColliderState& cs) {
        if (!cs.placed) return;
        RemoveObject(cs);
        cs.object.reset();
        if (cs.owner && !cs.trigger) {
            BodyState& b = *cs.owner;
            RemoveFromWorld(b);  // before the part's shape can go
            b.solids.erase(std::remove(b.solids.begin(), b.solids.end(), &cs), b.solids.end());
            b.dirty = true;
        }
        cs.owner = nullptr;
        cs.placed = false;
    }

    // Starts at the collider's own object and climbs, so the nearest Rigidbody wins. Those not
    // registered with the collider's world are passed over, which makes a disabled one
    // transparent: the collider joins the next one up, or none.
    BodyState* FindOwner(::Collider* c) const {
        for (Transform* t = &c->transform(); t; t = t->parent())
            for (const auto& comp : t->gameObject()->components())
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->state_ && rb->world_ == c->world_)
                    return rb->state_;
        return nullptr;
    }

    // Works out the owner and trigger flag of each collider and moves just those where either
    // changed. Solids with an owner join its list; the rest, static solids and all triggers, are
    // flagged for an object of their own, which BuildColliders makes later in the same step.
    void Regroup() {
        for (auto& p : colliders) {
            ColliderState& cs = *p;
            BodyState* owner = FindOwner(cs.collider);
            const bool trigger = cs.collider->isTrigger;
            Transform& t = cs.collider->transform();
            // Recorded even for colliders that stay where they are, because CheckStructure
            // compares against them the next time the hierarchy changes.
            cs.parentSeen = t.parent();
            cs.rootSeen = t.root();
            if (cs.placed && cs.owner == owner && cs.trigger == trigger) continue;
            Unplace(cs);
            cs.owner = owner;
            cs.trigger = trigger;
            cs.placed = true;
            if (owner && !trigger) {
                auto& s = owner->solids;
                // Keeps solids sorted by registration: a part with order 3 going into 0, 2, 5
                // lands before 5. The compound's children are added in this order, and ColliderOf
                // relies on a child's index being its index here.
                auto at = std::find_if(s.begin(), s.end(), [&](const ColliderState* o) { return o->order > cs.order; });
                // The list is about to disagree with the shape Bullet holds, so the body stays out
                // of the world until Rebuild makes them match again.
                RemoveFromWorld(*owner);
                s.insert(at, &cs);
                owner->dirty = true;
            } else {
                cs.needsObject = true;
            }
        }
        structureDirty = false;
        hierarchySeen = Transform::hierarchyChanges();
    }

    void CheckStructure() {
        // Regroup will look at every collider anyway, so there is nothing to find out.
        if (structureDirty) return;
        // Parents and roots are looked at only after some transform's parent changed.
        const bool reparented = Transform::hierarchyChanges() != hierarchySeen;
        for (auto& p : colliders) {
            const ColliderState& cs = *p;
            // isTrigger is a plain setting that game code can flip without telling the world, so
            // it is compared at every step.
            if (!cs.placed || cs.collider->isTrigger != cs.trigger) {
                structureDirty = true;
                return;
            }
            if (reparented) {
                Transform& t = cs.collider->transform();
                if (t.parent() != cs.parentSeen || t.root() != cs.rootSeen) {
                    structureDirty = true;
                    return;
                }
            }
        }
        // Reached when no collider needs a move, so the hierarchy changes up to now need no second
        // look. On the early returns Regroup stores the count instead.
        hierarchySeen = Transform::hierarchyChanges();
    }

    // Rebuilds shapes whose description or center changed, then makes any object that is flagged.
    // It runs after Regroup, whose owner and trigger decide whether a new shape goes into a body
    // or an object.
    void BuildColliders() {
        for (auto& p : colliders) {
            ColliderState& cs = *p;
            ::Collider& c = *cs.collider;
            const ColliderShape shape = c.shape();
            if (!cs.built || !(shape == cs.shape) || !(c.center == cs.center)) {
                if (cs.owner && !cs.trigger) {
                    // The body, or its compound, points at the old shape, which is freed when
                    // btShape is replaced below. It must be out of the world first.
                    RemoveFromWorld(*cs.owner);
                    cs.owner->dirty = true;
                }
                RemoveObject(cs);
                cs.shape = shape;
                cs.center = c.center;
                // Stored with the shape so that CenterOffset scales the center by the same factor
                // the shape was built with.
                cs.scale = c.transform().lossyScale();
                cs.btShape = MakeShape(shape, cs.scale);
                cs.built = true;
                if (cs.standalone()) cs.needsObject = true;
            }
            if (cs.needsObject) BuildObject(cs);
        }
    }

    // Puts a collider that is not a solid part of a body into the world. Bullet takes the filter
    // group and mask when an object is added, so an existing object is removed and added again
    // rather than altered in place.
    void BuildObject(ColliderState& cs) {
        RemoveObject(cs);
        if (!cs.object) cs.object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *cs.object;
        o.setCollisionShape(cs.btShape.get());
        // The cast to Tag has to come before the conversion to void pointer, because every reader
        // casts it back to Tag and not to ColliderState.
        o.setUserPointer(static_cast<Tag*>(&cs));
        // What reaches this point with an owner is a trigger that travels with a body. It is
        // kinematic and kept awake, while everything else is static and asleep.
        const bool moving = cs.owner != nullptr;
        int flags = cs.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        flags |= moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        o.setCollisionFlags(flags);
        o.forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        // Pose and change count are taken together, so SyncIn leaves the object alone until the
        // transform changes again.
        cs.lastPose = WorldPose(cs.collider->transform());
        cs.lastChanges = cs.collider->transform().changes();
        const btTransform t = cs.lastPose.ToBt() * cs.CenterOffset();
        o.setWorldTransform(t);
        o.setInterpolationWorldTransform(t);
        int group = kStatic, mask = kStaticMask;
        if (cs.trigger) {
            group = moving ? kMovingSensor : kStaticSensor;
            mask = moving ? kMovingSensorMask : kStaticSensorMask;
        }
        world.addCollisionObject(&o, group, mask);
        cs.inWorld = true;
        cs.needsObject = false;
    }

    // Notices parts on child objects that have moved relative to their Rigidbody, such as an
    // animated limb, and asks for a rebuild. Parts on the Rigidbody's own object cannot move
    // relative to it, so bodies without child parts skip the work.
    void CheckParts(BodyState& b) {
        if (b.dirty || !b.hasChildParts || !b.inWorld) return;
        const btTransform rbInverse = WorldPose(b.rb->transform()).ToBt().inverse();
        for (const ColliderState* s : b.solids) {
            const btTransform now = rbInverse * WorldPose(s->collider->transform()).ToBt() * s->CenterOffset();
            if (!Near(now, s->inBody)) {
                b.dirty = true;
                return;
            }
        }
    }

    // Brings the Bullet body in line with its parts and the Rigidbody's settings, and puts it into
    // the world. An existing btRigidBody is kept and refitted, so a dynamic body goes on with its
    // velocity. Each solid must already have its btShape, so BuildColliders has to run first.
    void Rebuild(BodyState& b) {
        RemoveFromWorld(b);
        Rigidbody& rb = *b.rb;
        const Pose pose = WorldPose(rb.transform());
        const btTransform rbT = pose.ToBt();
        const btTransform rbInverse = rbT.inverse();
        b.hasChildParts = false;
        for (ColliderState* s : b.solids) {
            s->inBody = rbInverse * WorldPose(s->collider->transform()).ToBt() * s->CenterOffset();
            if (s->collider->gameObject() != rb.gameObject()) b.hasChildParts = true;
        }

        btCollisionShape* shape = &emptyShape;
        std::unique_ptr<btCompoundShape> compound;
        b.offset = btTransform::getIdentity();
        // A lone part is used directly and the body is simulated at that part. With a Rigidbody at
        // (5, 0, 0) and a part at (0, 1, 0) in its frame, Bullet's body sits at (5, 1, 0), and
        // offsetInverse brings it back to (5, 0, 0). With several parts the offset stays identity,
        // so the mass centre is the Rigidbody's origin.
        if (b.solids.size() == 1) {
            shape = b.solids[0]->btShape.get();
            b.offset = b.solids[0]->inBody;
        } else if (b.solids.size() > 1) {
            compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
            for (ColliderState* s : b.solids) compound->addChildShape(s->inBody, s->btShape.get());
            shape = compound.get();
        }
        b.offsetInverse = b.offset.inverse();

        const BodyState::Settings st = ReadSettings(rb, rb.fallen_);
        b.applied = st;
        // Kinematic wins over the rest. A body that falls on first contact rests until fallen_ is
        // set, and is dynamic from then on.
        b.mode = st.kinematic ? BodyState::Kinematic
                              : (st.fallOnFirstContact && !st.fallen ? BodyState::Resting : BodyState::Dynamic);
        const bool dynamic = b.mode == BodyState::Dynamic;
        // Bullet reads mass 0 as immovable, so a dynamic body gets at least 0.001 and the other
        // modes get exactly 0.
        const btScalar mass = dynamic ? std::max(st.mass, 1e-3f) : 0.0f;
        btVector3 inertia(0, 0, 0);
        // An empty shape has no inertia to compute. Leaving it at zero means that torques do not
        // turn a body without parts.
        if (dynamic && !b.solids.empty()) shape->calculateLocalInertia(mass, inertia);

        const btTransform worldT = rbT * b.offset;
        if (!b.body) {
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
            info.m_startWorldTransform = worldT;
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setUserPointer(static_cast<Tag*>(&b));
            // These are the velocities set before the body existed or saved when it was last
            // unregistered. A refitted body already has its own.
            b.body->setLinearVelocity(ToBt(rb.velocity_));
            b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
        } else {
            b.body->setCollisionShape(shape);
            b.body->setMassProps(mass, inertia);
        }
        b.compound = std::move(compound);  // the old compound, if any, is no longer referenced

        btRigidBody& body = *b.body;
        // Bullet marks a body of zero mass as static by itself, which would be wrong for a
        // kinematic one. Both flags are cleared and the one for the mode is set, before
        // addRigidBody reads them.
        int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (b.mode == BodyState::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.mode == BodyState::Resting) flags |= btCollisionObject::CF_STATIC_OBJECT;
        body.setCollisionFlags(flags);
        body.setWorldTransform(worldT);
        body.setInterpolationWorldTransform(worldT);
        body.updateInertiaTensor();
        body.setDamping(std::clamp(st.drag, 0.0f, 1.0f), std::clamp(st.angularDrag, 0.0f, 1.0f));
        // A body that has been knocked loose falls even when useGravity is off. The flag is needed
        // besides the zero vector, because adding a body to the world otherwise gives it the
        // world's gravity.
        const bool gravity = dynamic && (st.gravity || (st.fallOnFirstContact && st.fallen));
        body.setFlags(gravity ? (body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (body.getFlags() | BT_DISABLE_WORLD_GRAVITY));
        body.setGravity(gravity ? world.getGravity() : btVector3(0, 0, 0));
        if (!dynamic) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        int group = kDynamic, mask = kDynamicMask;
        // A knocked-down bar falls away from what hit it: no horse carries it along.
        if (dynamic && st.fallOnFirstContact && st.fallen) mask &= ~kKinematic;
        if (b.mode == BodyState::Kinematic) group = kKinematic, mask = kKinematicMask;
        if (b.mode == BodyState::Resting) group = kStatic, mask = kStaticMask;
        // Without parts the body still moves under forces and gravity, but no mask accepts it, so
        // it touches nothing.
        if (b.solids.empty()) group = kNone, mask = kNone;
        world.addRigidBody(&body, group, mask);
        // A kinematic body must never sleep or it stops following its transform; a resting one
        // waits, like a static collider, for something moving to touch it.
        if (b.mode == BodyState::Kinematic) body.forceActivationState(DISABLE_DEACTIVATION);
        else if (b.mode == BodyState::Resting) body.forceActivationState(ISLAND_SLEEPING);
        else {
            body.forceActivationState(ACTIVE_TAG);
            body.setDeactivationTime(0);
        }
        b.inWorld = true;
        b.lastPose = pose;
        b.poseValid = true;
        // Computed with the same product as in SyncOut, so a body that has not moved compares
        // equal there and its transform is not written.
        b.lastWritten = worldT * b.offsetInverse;
        b.kinematicVelocity = b.kinematicAngular = Vector3{};
        b.dirty = false;
    }

    // ---- the step -------------------------------------------------------------------------------

    void ApplyForces(BodyState& b, float dt) {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        const Vector3 zero;
        const bool any = !(rb.force_ == zero && rb.acceleration_ == zero && rb.impulse_ == zero &&
                           rb.velocityChange_ == zero && rb.torque_ == zero && rb.angularAcceleration_ == zero &&
                           rb.torqueImpulse_ == zero && rb.angularVelocityChange_ == zero);
        if (rb.wakeRequested_ || any) body.activate(true);
        rb.wakeRequested_ = false;
        if (!any) return;
        const btScalar mass = body.getInvMass() > 0 ? 1.0f / body.getInvMass() : 0.0f;
        // Acceleration is independent of mass, so it is multiplied by the mass that Bullet will
        // divide by again. Forces act over the coming step, impulses change the velocity at once.
        body.applyCentralForce(ToBt(rb.force_ + rb.acceleration_ * mass));
        body.applyCentralImpulse(ToBt(rb.impulse_));
        body.setLinearVelocity(body.getLinearVelocity() + ToBt(rb.velocityChange_));
        body.applyTorque(ToBt(rb.torque_));
        body.applyTorqueImpulse(ToBt(rb.torqueImpulse_));
        // Angular acceleration skips the inertia altogether and is added as a change of velocity:
        // 5 over a step of 0.02 adds 0.1.
        body.setAngularVelocity(body.getAngularVelocity() + ToBt(rb.angularAcceleration_ * dt + rb.angularVelocityChange_));
        ClearForces(rb);
    }

    static void ClearForces(Rigidbody& rb) {
        rb.force_ = rb.acceleration_ = rb.impulse_ = rb.velocityChange_ = Vector3{};
        rb.torque_ = rb.angularAcceleration_ = rb.torqueImpulse_ = rb.angularVelocityChange_ = Vector3{};
    }

    // Carries poses set by game code into Bullet before the simulation. Any difference from
    // lastPose is taken as such a move, which is why SyncOut records the poses it writes itself.
    // Must run after the rebuilds, which put bodies into the world with a current lastPose.
    void SyncIn(float dt) {
        for (auto& p : bodies) {
            BodyState& b = *p;
            if (!b.inWorld) continue;
            Rigidbody& rb = *b.rb;
            const Pose pose = WorldPose(rb.transform());
            btRigidBody& body = *b.body;
            switch (b.mode) {
            case BodyState::Kinematic: {
                // Zeroed first, so a kinematic body that did not move this step reports no
                // velocity.
                b.kinematicVelocity = b.kinematicAngular = Vector3{};
                if (!(pose == b.lastPose)) {
                    // Bullet derives the velocity it pushes with from the change of transform.
                    body.setWorldTransform(pose.ToBt() * b.offset);
                    btVector3 lin, ang;
                    btTransformUtil::calculateVelocity(b.lastPose.ToBt(), pose.ToBt(), dt, lin, ang);
                    b.kinematicVelocity = FromBt(lin);
                    b.kinematicAngular = FromBt(ang);
                    b.lastPose = pose;
                }
                b.preVelocity = b.kinematicVelocity;
                // Forces do not act on this body. Dropping them keeps them from piling up and
                // striking all at once if it turns dynamic later.
                ClearForces(rb);
                rb.wakeRequested_ = false;
                break;
            }
            case BodyState::Resting:
                if (!(pose == b.lastPose)) {
                    const btTransform t = pose.ToBt() * b.offset;
                    body.setWorldTransform(t);
                    body.setInterpolationWorldTransform(t);
                    // Resting bodies are asleep, and Bullet refreshes the bounds of active objects
                    // only, so a moved one would still be looked for at its old place.
                    world.updateSingleAabb(&body);
                    b.lastPose = pose;
                }
                b.preVelocity = Vector3{};
                ClearForces(rb);
                rb.wakeRequested_ = false;
                break;
            case BodyState::Dynamic:
                if (!(pose == b.lastPose)) {  // moved by game code: teleport, keeping its velocity
                    const btTransform t = pose.ToBt() * b.offset;
                    body.setWorldTransform(t);
                    body.setInterpolationWorldTransform(t);
                    body.activate(true);
                    b.lastPose = pose;
                    b.lastWritten = t * b.offsetInverse;
                }
                ApplyForces(b, dt);
                // Read after the forces and before the simulation, so contacts report the speed of
                // the approach rather than what the collision left of it.
                b.preVelocity = FromBt(body.getLinearVelocity());
                break;
            }
        }
        for (auto& p : colliders) {
            ColliderState& cs = *p;
            if (!cs.inWorld) continue;
            // Most colliders stand still: their transforms say so without a pose to compare.
            const Transform& tr = cs.collider->transform();
            if (tr.changes() == cs.lastChanges) continue;
            // Stored before the poses are compared, so a transform that was written without really
            // moving is not looked at again next step.
            cs.lastChanges = tr.changes();
            const Pose pose = WorldPose(tr);
            if (pose == cs.lastPose) continue;
            const btTransform t = pose.ToBt() * cs.CenterOffset();
            cs.object->setWorldTransform(t);
            cs.object->setInterpolationWorldTransform(t);
            world.updateSingleAabb(cs.object.get());
            cs.lastPose = pose;
        }
    }

    // Writes simulated poses back to the transforms. Only awake dynamic bodies have anything to
    // tell; the other modes follow their transforms.
    void SyncOut() {
        for (auto& p : bodies) {
            BodyState& b = *p;
            if (!b.inWorld || b.mode != BodyState::Dynamic || !b.body->isActive()) continue;
            const btTransform t = b.body->getWorldTransform() * b.offsetInverse;
            // Skipping an unchanged pose spares the transform a write, which would count as a
            // change and make SyncIn look at its colliders.
            if (t == b.lastWritten) continue;
            Transform& tr = b.rb->transform();
            tr.SetPosition(FromBt(t.getOrigin()));
            tr.SetRotation(FromBt(t.getRotation()));
            b.lastWritten = t;
            // Read back from the transform instead of taken from t, since passing through a
            // parent's space can round the values. SyncIn compares exactly and would take the
            // difference for a teleport.
            b.lastPose = WorldPose(tr);
        }
    }

    // Finds the collider behind a Bullet hit. The index is the child's place in the compound,
    // which is also its place in solids. With a single part there is no compound and the index
    // means nothing, so it is ignored. An index out of range gives null, and callers drop the hit.
    static ::Collider* ColliderOf(const Tag* t, int index) {
        if (t->kind == Tag::Collider) return static_cast<const ColliderState*>(t)->collider;
        const auto& solids = static_cast<const BodyState*>(t)->solids;
        if (solids.size() == 1) return solids[0]->collider;
        if (index >= 0 && static_cast<size_t>(index) < solids.size()) return solids[static_cast<size_t>(index)]->collider;
        return nullptr;
    }
    static bool IsTrigger(const Tag* t) {
        return t->kind == Tag::Collider && static_cast<const ColliderState*>(t)->trigger;
    }
    // The velocity before the step of the body a tag belongs to; static colliders have none.
    static Vector3 VelocityOf(const Tag* t) {
        const BodyState* b = OwnerBody(t);
        return b ? b->preVelocity : Vector3{};
    }

    // Turns Bullet's manifolds into one record per pair of colliders and picks out those that were
    // not touching after the previous step. The records copy all they need, so the manifolds may
    // go away when Fall rebuilds a body further down.
    void CollectContacts() {
        current.clear();
        uint32_t seq = 0;
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0) continue;
            const auto* t0 = static_cast<const Tag*>(m->getBody0()->getUserPointer());
            const auto* t1 = static_cast<const Tag*>(m->getBody1()->getUserPointer());
            if (!t0 || !t1) continue;
            for (int j = 0; j < points; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                if (pt.getDistance() >= 0) continue;  // near is not touching
                ::Collider* c0 = ColliderOf(t0, pt.m_index0);
                ::Collider* c1 = ColliderOf(t1, pt.m_index1);
                if (!c0 || !c1 || c0 == c1) continue;
                ContactRecord r;
                const Vector3 n = FromBt(pt.m_normalWorldOnB);  // from body 1 towards body 0
                r.point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
                r.trigger = IsTrigger(t0) || IsTrigger(t1);
                // Bullet's order of the two bodies is arbitrary, so the smaller id becomes a. With
                // ids 7 and 3, a is collider 3, the normal is flipped to point towards it, and the
                // velocities change places too.
                if (c0->instanceId() < c1->instanceId()) {
                    r.a = c0, r.b = c1, r.normal = n;
                    r.velocityA = VelocityOf(t0), r.velocityB = VelocityOf(t1);
                } else {
                    r.a = c1, r.b = c0, r.normal = -n;
                    r.velocityA = VelocityOf(t1), r.velocityB = VelocityOf(t0);
                }
                // The smaller id fills the high half and the larger the low half, so a pair has
                // the same key in every step whichever way round Bullet reports it.
                r.key = (uint64_t(r.a->instanceId()) << 32) | r.b->instanceId();
                r.seq = seq++;
                current.push_back(r);
                // One manifold is one pair of shapes (compounds get one per pair of parts), so its
                // first touching point speaks for all of them.
                break;
            }
        }
        std::sort(current.begin(), current.end(), KeyOrder);
        // Two colliders can share more than one manifold. Sorting put equal keys side by side, and
        // the first found is kept.
        current.erase(std::unique(current.begin(), current.end(), SameKey), current.end());

        fresh.clear();
        // Both lists are sorted by key, so one pass over each is enough. With previous 1, 4, 9 and
        // current 4, 6, 9, only 6 is fresh.
        size_t j = 0;
        for (const ContactRecord& r : current) {
            while (j < previous.size() && previous[j].key < r.key) ++j;
            if (j < previous.size() && previous[j].key == r.key) continue;
            fresh.push_back(r);
        }
        // This step's pairs become the ones to compare with next time. A pair that has separated
        // is no longer among them, so touching again counts as a new contact.
        previous.swap(current);

        // First contacts let resting bodies fall, before anyone hears of them.
        for (const ContactRecord& r : fresh) {
            // Passing through a trigger is not a knock, so it leaves resting bodies standing.
            if (r.trigger) continue;
            Fall(r.a);
            Fall(r.b);
        }
    }

    // Turns a resting body into a dynamic one. The rebuild happens at once, so callbacks already
    // find it dynamic, though it first moves in the next step. The mode test makes further
    // contacts of the same body do nothing.
    void Fall(::Collider* c) {
        ColliderState* cs = c->state_;
        if (!cs || !cs->owner || cs->trigger || cs->owner->mode != BodyState::Resting) return;
        cs->owner->rb->fallen_ = true;
        Rebuild(*cs->owner);
    }

    // Calls every component on the side of the pair that `sideA` names: the collider's object, then
    // the object carrying its Rigidbody.
    template <class Call>
    void SendSide(const ContactRecord& r, bool sideA, Call&& call) {
        // ForgetPairs empties the record when one of its colliders is unregistered, possibly by a
        // callback for the other side.
        if (!r.a || !r.b) return;
        ::Collider* self = sideA ? r.a : r.b;
        GameObject* objects[2] = {self->gameObject(), nullptr};
        // An object that carries both the collider and the Rigidbody is entered once, so its
        // components do not hear the same contact twice.
        if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != objects[0]) objects[1] = rb->gameObject();
        for (GameObject* go : objects) {
            if (!go) continue;
            for (size_t k = 0;; ++k) {
                // A callback may have disabled or destroyed either collider, or this very object.
                if (!r.a || !r.b || !StillThere(r.a) || !StillThere(r.b)) return;
                // The size is read again each round because a callback may add or remove
                // components, which would also invalidate an iterator.
                if (k >= go->components().size()) break;
                Component* c = go->components()[k].get();
                if (StillThere(c)) call(c);
            }
        }
    }

    // Reports the fresh pairs, side a before side b. The record is held by reference, so when a
    // callback unregisters a collider the nulls written by ForgetPairs are seen here straight
    // away.
    void Dispatch() {
        for (size_t i = 0; i < fresh.size(); ++i) {
            const ContactRecord& r = fresh[i];
            if (r.trigger) {
                SendSide(r, true, [&](Component* c) { c->OnTriggerEnter(*r.b); });
                SendSide(r, false, [&](Component* c) { c->OnTriggerEnter(*r.a); });
            } else {
                SendSide(r, true, [&](Component* c) {
                    const Collision hit{r.b, r.b->gameObject(), r.a, r.point, r.normal, r.velocityB - r.velocityA};
                    c->OnCollisionEnter(hit);
                });
                // The mirror image of side a. Each side gets a normal that points towards itself
                // and the other's velocity minus its own: if a moved at (2, 0, 0) and b stood
                // still, a hears (-2, 0, 0) and b hears (2, 0, 0).
                SendSide(r, false, [&](Component* c) {
                    const Collision hit{r.a, r.a->gameObject(), r.b, r.point, -r.normal, r.velocityA - r.velocityB};
                    c->OnCollisionEnter(hit);
                });
            }
        }
        fresh.clear();
    }

    // One fixed step. Grouping comes before shapes and shapes before bodies, since each uses the
    // result of the one before.
    void Step(float dt) {
        CheckStructure();
        if (structureDirty) Regroup();
        BuildColliders();
        for (auto& b : bodies) {
            CheckParts(*b);
            // The component's fields can be changed freely, so they are compared with what was
            // last applied instead of being announced.
            if (b->dirty || !(ReadSettings(*b->rb, b->rb->fallen_) == b->applied)) Rebuild(*b);
        }
        SyncIn(dt);
        // With zero substeps allowed, Bullet advances exactly once by dt instead of collecting
        // time towards a fixed step of its own.
        world.stepSimulation(dt, 0, dt);
        SyncOut();
        CollectContacts();
        Dispatch();
    }

    // Drops a collider from the contact lists before it goes away. Removing it from previous lets
    // it report its contacts anew if it comes back.
    void ForgetPairs(::Collider* c) {
        previous.erase(std::remove_if(previous.begin(), previous.end(),
                                      [c](const ContactRecord& r) { return r.a == c || r.b == c; }),
                       previous.end());
        // Emptied in place and not erased, because Dispatch may be partway through this list and
        // holds an index and a reference into it.
        for (ContactRecord& r : fresh)
            if (r.a == c || r.b == c) r.a = r.b = nullptr;
    }
};

// ---- PhysicsWorld -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { LiveWorlds().push_back(this); }

// Leaves the list first, so current() no longer returns this world while it is being taken apart.
// Resetting impl_ then detaches the components still registered.
PhysicsWorld::~PhysicsWorld() {
    auto& live = LiveWorlds();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (Runtime* r = Runtime::current()) r->RemoveService(this);
    impl_.reset();
}

PhysicsWorld* PhysicsWorld::current() {
    auto& live = LiveWorlds();
    return live.empty() ? nullptr : live.back();
}

Vector3 PhysicsWorld::gravity() const { return FromBt(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(Vector3 g) {
    impl_->world.setGravity(ToBt(g));
    // Bullet hands the new gravity only to bodies that are awake; give it to every falling one.
    for (auto& b : impl_->bodies)
        if (b->body && b->mode == BodyState::Dynamic && !(b->body->getFlags() & BT_DISABLE_WORLD_GRAVITY))
            b->body->setGravity(ToBt(g));
}

// Both directions are changed because the pair filter reads just one of them, depending on the
// order Bullet passes the pair in. Ignoring 3 and 5 clears bit 5 of mask 3 and bit 3 of mask 5.
// Layers outside 0 to 31 are clamped.
void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    const int a = std::clamp(layerA, 0, 31), b = std::clamp(layerB, 0, 31);
    if (ignore) {
        impl_->layerMask[a] &= ~(1u << b);
        impl_->layerMask[b] &= ~(1u << a);
    } else {
        impl_->layerMask[a] |= 1u << b;
        impl_->layerMask[b] |= 1u << a;
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    const int a = std::clamp(layerA, 0, 31), b = std::clamp(layerB, 0, 31);
    return ((impl_->layerMask[a] >> b) & 1u) == 0;
}

namespace {
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, bool triggers)
        : ClosestRayResultCallback(from, to), hitTriggers(triggers) {}
    // Replaces Bullet's test of groups and masks, so rays ignore the layer settings. Bodies
    // without parts are skipped, and triggers are hit just when asked for.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (proxy->m_collisionFilterGroup == kNone) return false;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return hitTriggers || !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet passes the child's index in m_triangleIndex. It is stored with
        // each closer hit, so in the end it belongs to the closest one; -1 stands for a shape
        // without parts.
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    bool hitTriggers;
    int part = -1;
};
}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                           bool hitTriggers) const {
    const Vector3 dir = direction.normalized();
    // Written as a negated comparison so that a NaN distance is refused too.
    if (dir == Vector3::zero() || !(maxDistance > 0)) return false;
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    RayCallback cb(from, to, hitTriggers);
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    const auto* tag = static_cast<const Tag*>(cb.m_collisionObject->getUserPointer());
    ::Collider* c = tag ? Impl::ColliderOf(tag, cb.part) : nullptr;
    if (!c) return false;
    hit.collider = c;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    // The fraction runs from 0 at the origin to 1 at the far end: 0.25 of 40 is 10. This holds
    // because dir has length 1.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    return true;
}

namespace {
// Solid colliders only, on the layers asked for; bodies that move are never in the way.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, uint32_t layers)
        : ClosestConvexResultCallback(from, to), layerMask(layers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Moving bodies and triggers are in other groups. Resting bodies share this one and are
        // turned away by their tag below.
        if (proxy->m_collisionFilterGroup != kStatic) return false;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
        const auto* tag = static_cast<const Tag*>(o->getUserPointer());
        if (!tag || tag->kind != Tag::Collider) return false;  // resting bodies are not scenery
        // Bit n of the mask admits layer n, so a mask of 5 lets the sweep hit layers 0 and 2.
        return ((layerMask >> LayerIndex(static_cast<const ColliderState*>(tag)->collider->gameObject())) & 1u) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        hitTag = static_cast<const Tag*>(r.m_hitCollisionObject->getUserPointer());
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    uint32_t layerMask;
    const Tag* hitTag = nullptr;
};
}  // namespace

// Sweeps a sphere from the origin along the direction and reports the first static solid it meets.
// The shape can live on the stack because the test is over before the call returns.
bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, RaycastHit& hit,
                              uint32_t layerMask) const {
    const Vector3 dir = direction.normalized();
    if (dir == Vector3::zero() || !(maxDistance > 0) || !(radius > 0)) return false;
    btSphereShape sphere(radius);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    SweepCallback cb(from, to, layerMask);
    impl_->world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                 btTransform(btQuaternion::getIdentity(), to), cb);
    if (!cb.hasHit() || !cb.hitTag) return false;
    // The callback admits only colliders with an object of their own, so no part index is needed.
    hit.collider = Impl::ColliderOf(cb.hitTag, -1);
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    // How far the sphere's centre travels, not the distance to the hit point: with radius 0.5 and
    // a flat wall 10 ahead, about 9.5.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    return hit.collider != nullptr;
}

void PhysicsWorld::OnFixedStep(float dt) { impl_->Step(dt); }

// Creates the bookkeeping only. The shape and the Bullet object follow in the next step, and until
// then queries do not find the collider. The state lives on the heap, so state_ stays valid when
// the vector grows.
void PhysicsWorld::Register(::Collider* c) {
    auto cs = std::make_unique<ColliderState>();
    cs->collider = c;
    cs->order = impl_->nextOrder++;
    c->state_ = cs.get();
    c->world_ = this;
    impl_->colliders.push_back(std::move(cs));
    impl_->structureDirty = true;
}

// Unplace and ForgetPairs have to run while the state still exists. No regroup is needed: the
// other colliders keep their owners, and a body that lost this part is already marked dirty.
void PhysicsWorld::Unregister(::Collider* c) {
    ColliderState* cs = c->state_;
    if (!cs) return;
    impl_->Unplace(*cs);
    impl_->ForgetPairs(c);
    auto& v = impl_->colliders;
    v.erase(std::remove_if(v.begin(), v.end(), [cs](const auto& p) { return p.get() == cs; }), v.end());
    c->state_ = nullptr;
    c->world_ = nullptr;
}

void PhysicsWorld::Register(Rigidbody* rb) {
    auto b = std::make_unique<BodyState>();
    b->rb = rb;
    rb->state_ = b.get();
    rb->world_ = this;
    impl_->bodies.push_back(std::move(b));
    impl_->structureDirty = true;
}

// Saves the velocities, takes the body out of the world and releases its colliders. They are
// unplaced by hand because the solids list disappears with the body anyway. The regroup at the
// next step gives them to a Rigidbody further up or makes them stand alone; until then they are
// not in the simulation.
void PhysicsWorld::Unregister(Rigidbody* rb) {
    BodyState* b = rb->state_;
    if (!b) return;
    if (b->body) {  // kept for when it comes back
        rb->velocity_ = FromBt(b->body->getLinearVelocity());
        rb->angularVelocity_ = FromBt(b->body->getAngularVelocity());
    }
    impl_->RemoveFromWorld(*b);
    for (auto& p : impl_->colliders) {
        ColliderState& cs = *p;
        if (cs.owner != b) continue;
        impl_->RemoveObject(cs);
        cs.object.reset();
        cs.owner = nullptr;
        cs.placed = false;
    }
    auto& v = impl_->bodies;
    v.erase(std::remove_if(v.begin(), v.end(), [b](const auto& p) { return p.get() == b; }), v.end());
    rb->state_ = nullptr;
    rb->world_ = nullptr;
    impl_->structureDirty = true;
}

// ---- Physics ------------------------------------------------------------------------------------

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, bool hitTriggers) {
    // These static calls go to the current world. Without one, a query finds nothing and gravity
    // reads as zero.
    const PhysicsWorld* w = PhysicsWorld::current();
    return w && w->Raycast(origin, direction, maxDistance, hit, hitTriggers);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, RaycastHit& hit,
                         uint32_t layerMask) {
    const PhysicsWorld* w = PhysicsWorld::current();
    return w && w->SphereCast(origin, radius, direction, maxDistance, hit, layerMask);
}

Vector3 Physics::gravity() {
    const PhysicsWorld* w = PhysicsWorld::current();
    return w ? w->gravity() : Vector3{};
}
