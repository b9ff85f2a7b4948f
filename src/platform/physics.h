#pragma once
// Physics: rigid bodies, colliders, trigger volumes and contact-begin events.
//
// A PhysicsWorld is a frame service: install it with `runtime.AddService(&world)` before the objects
// that use it become active. Each fixed step of the runtime (0.02 s of scaled time) runs, after every
// FixedUpdate:
//   1. sync in   colliders and bodies that were added, changed or re-parented are (re)built; static
//                colliders and kinematic bodies take their pose from their Transform (so game code
//                moves them by transform); a dynamic body whose Transform was moved by code is
//                teleported there; forces and torques added since the last step are applied
//   2. one simulation step of exactly the fixed step, no interpolation
//   3. sync out  dynamic bodies write their pose to their Transform
//   4. contacts  pairs of colliders that started to touch (penetrating, not merely near) in this
//                step, compared with the pairs of the step before, sorted by the colliders' instance
//                ids so the order is the same on every run
//   5. callbacks OnTriggerEnter / OnCollisionEnter for the new pairs (see below)
//
// Bodies: the colliders on an object with a Rigidbody and on its descendants (down to the next
// Rigidbody) form one body. A collider with no active Rigidbody above it is static. Triggers sense
// but never push.
//
// Which pairs meet: dynamic bodies meet everything; kinematic bodies meet static colliders, static
// triggers and dynamic bodies, but not other kinematic bodies; static colliders and static triggers
// meet only moving things. A fallOnFirstContact body counts as a static collider until it falls, so
// a resting bar inside a fence's trigger does not enter it; once fallen it no longer meets kinematic
// bodies, so what knocked it does not carry it along. Colliders of one body never meet.
//
// Callbacks: when a pair starts touching, every active and enabled component of the object that
// carries each collider is called, and of the object that carries that collider's Rigidbody when it
// is another object. For a trigger pair that is OnTriggerEnter(other collider), once per entry: not
// again while it stays, again after it has left and come back. For two solid colliders it is
// OnCollisionEnter(contact), seen from each side. A collider or component that is disabled, destroyed
// or deactivated gets no further callbacks, also within the step that is being dispatched.
//
// Same binary, same objects built in the same order in a fresh world: same results.
#include <cstdint>
#include <memory>

#include "platform/math.h"
#include "platform/objects.h"
#include "platform/runtime.h"

class PhysicsWorld;
class Rigidbody;

namespace physics_detail {
struct ColliderState;
struct BodyState;
}  // namespace physics_detail

enum class ForceMode {
    Force,           // continuous, in newtons (or newton-metres): scaled by the step and the mass
    Acceleration,    // continuous, ignores the mass
    Impulse,         // instant, in newton-seconds: scaled by the mass
    VelocityChange,  // instant, ignores the mass
};

// One contact as seen from one of the two colliders.
struct Collision {
    Collider* collider = nullptr;       // the other collider
    GameObject* gameObject = nullptr;   // the other collider's object
    Collider* thisCollider = nullptr;   // the collider of the receiving side
    Vector3 point;                      // world point between the two surfaces
    Vector3 normal;                     // unit normal pointing from the other collider towards this one
    Vector3 relativeVelocity;           // other body's velocity minus this body's, taken before the step
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
};

class Rigidbody : public Component {
public:
    // Read at every step; a change is applied before the next one.
    float mass = 1.0f;
    bool isKinematic = false;  // moved by its Transform only; pushes dynamic bodies, is never pushed
    bool useGravity = true;
    float drag = 0.0f;         // linear damping, 0..1 of the velocity lost per second
    float angularDrag = 0.05f;
    // Until its first contact with a solid collider the body rests where it was placed, held like a
    // static collider (it follows its Transform, moving bodies touch it, nothing pushes it); that
    // contact makes it dynamic with gravity on for good, whatever useGravity says, and it falls. A
    // hurdle's bar rests this way without touching anything until it is hit. Ignored when kinematic.
    bool fallOnFirstContact = false;

    // Dynamic bodies: the simulated velocity. Kinematic bodies: the velocity derived from how far
    // their Transform moved in the last step; setting it does nothing.
    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(Vector3 w);
    // Forces and torques act in the next step only; call them every step for a lasting push.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void WakeUp();
    bool IsSleeping() const;
    // True once a fallOnFirstContact body has had its contact.
    bool hasFallen() const { return fallen_; }
    // A fallOnFirstContact body falls from the next step on as if it had been touched now; a
    // replay lets a bar fall when it fell in the ride.
    void Fall() {
        if (fallOnFirstContact && !isKinematic) fallen_ = true;
    }
    // Rests again where its Transform is, still, waiting for a first contact: a replay puts a
    // knocked bar back up before the round is ridden again.
    void Rest() {
        fallen_ = false;
        velocity_ = angularVelocity_ = Vector3{};
    }

    void OnEnable() override;
    void OnDisable() override;
    ~Rigidbody() override;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::BodyState;
    PhysicsWorld* world_ = nullptr;
    physics_detail::BodyState* state_ = nullptr;
    // Kept while the body is not (yet) simulated, and handed to it when it is built.
    Vector3 velocity_, angularVelocity_;
    Vector3 force_, acceleration_, impulse_, velocityChange_;
    Vector3 torque_, angularAcceleration_, torqueImpulse_, angularVelocityChange_;
    bool wakeRequested_ = false;
    bool fallen_ = false;
};

// The geometry a collider describes, in its object's local frame before scaling.
struct ColliderShape {
    enum Kind { Box, Sphere, Capsule };
    Kind kind = Box;
    Vector3 size{1, 1, 1};  // box
    float radius = 0.5f;    // sphere, capsule
    float height = 2.0f;    // capsule, end to end
    int direction = 1;      // capsule axis: 0 x, 1 y, 2 z
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    // Read at every step; a change rebuilds the collider before the next one. The object's scale
    // is taken when the collider is built.
    bool isTrigger = false;
    Vector3 center;  // offset of the shape in the object's local frame

    // The Rigidbody whose body this collider is part of, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    virtual ColliderShape shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    ~Collider() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    physics_detail::ColliderState* state_ = nullptr;
};

class BoxCollider : public Collider {
public:
    Vector3 size{1, 1, 1};
    ColliderShape shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Box;
        s.size = size;
        return s;
    }
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    ColliderShape shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Sphere;
        s.radius = radius;
        return s;
    }
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included; never less than two radii
    int direction = 1;    // 0 x, 1 y, 2 z
    ColliderShape shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Capsule;
        s.radius = radius;
        s.height = height;
        s.direction = direction;
        return s;
    }
};

class PhysicsWorld : public FrameService {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world that components join when they become active: the most recently made one that lives.
    static PhysicsWorld* current();

    Vector3 gravity() const;
    void SetGravity(Vector3 g);

    // Pairs whose objects are on these two layers (GameObject::layer, 0..31) never meet. Read when a
    // pair first comes near; set it up before the objects are placed.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    // The nearest collider along the ray, up to maxDistance; triggers only when asked.
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                 bool hitTriggers = false) const;
    // A ball of `radius` swept from `origin` along `direction`, up to maxDistance: the first static
    // solid collider on one of the layers of `layerMask` (bit n for layer n) that it would touch.
    // `distance` is how far the ball's centre gets before touching. Triggers, bodies that move and
    // resting bodies are not in the way. What moves by transform uses it to stop at walls.
    bool SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, RaycastHit& hit,
                    uint32_t layerMask) const;

    void OnFixedStep(float dt) override;

    struct Impl;

private:
    friend class Collider;
    friend class Rigidbody;
    void Register(Collider* c);
    void Unregister(Collider* c);
    void Register(Rigidbody* rb);
    void Unregister(Rigidbody* rb);

    std::unique_ptr<Impl> impl_;
};

// Static view of the current world, for game code.
class Physics {
public:
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                        bool hitTriggers = false);
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, RaycastHit& hit,
                           uint32_t layerMask);
    static Vector3 gravity();
};
