#pragma once
// What the physics world keeps per collider and per rigid body on the Bullet side. Private to
// platform/bullet: nothing outside this folder sees a Bullet type.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics.h"

namespace physics_detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

struct Pose {
    Vector3 position;
    Quaternion rotation;
    bool operator==(const Pose&) const = default;
    btTransform ToBt() const { return btTransform(physics_detail::ToBt(rotation), physics_detail::ToBt(position)); }
};
inline Pose WorldPose(const Transform& t) { return {t.position(), t.rotation()}; }

// Filter groups. Static colliders and resting bodies share one group: neither ever moves by itself.
enum Group : int {
    kNone = 0,
    kStatic = 1,
    kDynamic = 2,
    kKinematic = 4,
    kStaticSensor = 8,
    kMovingSensor = 16,
};
constexpr int kStaticMask = kDynamic | kKinematic | kMovingSensor;
constexpr int kDynamicMask = kStatic | kDynamic | kKinematic | kStaticSensor | kMovingSensor;
constexpr int kKinematicMask = kStatic | kDynamic | kStaticSensor | kMovingSensor;
constexpr int kStaticSensorMask = kDynamic | kKinematic;
constexpr int kMovingSensorMask = kStatic | kDynamic | kKinematic;

// The user pointer of every Bullet object points at one of these.
struct Tag {
    enum Kind : uint8_t { Collider, Body } kind;
};

struct BodyState;

struct ColliderState : Tag {
    ColliderState() : Tag{Tag::Collider} {}
    ::Collider* collider = nullptr;
    uint64_t order = 0;  // registration order, the order of parts within a body

    // Placement, decided when the structure changes.
    bool placed = false;
    bool trigger = false;
    BodyState* owner = nullptr;  // the body this is a part (or a moving trigger) of
    const Transform* parentSeen = nullptr;
    const Transform* rootSeen = nullptr;

    // Geometry as built.
    bool built = false;
    ColliderShape shape;
    Vector3 center;
    Vector3 scale{1, 1, 1};
    std::unique_ptr<btCollisionShape> btShape;

    // Static solids and all triggers are objects of their own.
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    bool needsObject = false;
    Pose lastPose;
    uint32_t lastChanges = 0;  // the transform's count of changes when lastPose was read

    // A solid part of a body: its pose in the Rigidbody's frame.
    btTransform inBody = btTransform::getIdentity();

    bool standalone() const { return trigger || owner == nullptr; }
    btTransform CenterOffset() const { return btTransform(btQuaternion::getIdentity(), ToBt(Vector3::Scale(center, scale))); }
};

struct BodyState : Tag {
    enum Mode : uint8_t { Dynamic, Kinematic, Resting };
    struct Settings {
        float mass = 0, drag = 0, angularDrag = 0;
        bool kinematic = false, gravity = false, fallOnFirstContact = false, fallen = false;
        bool operator==(const Settings&) const = default;
    };

    BodyState() : Tag{Tag::Body} {}
    Rigidbody* rb = nullptr;
    std::vector<ColliderState*> solids;  // in registration order, the compound's child order
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    // The simulated frame in the Rigidbody's frame: a body of one part is simulated at that part,
    // so no compound is needed for an offset.
    btTransform offset = btTransform::getIdentity();
    btTransform offsetInverse = btTransform::getIdentity();
    bool inWorld = false;
    bool dirty = true;
    bool hasChildParts = false;  // parts on descendant objects, whose relative pose is checked
    Mode mode = Dynamic;
    Settings applied;
    Pose lastPose;
    bool poseValid = false;
    btTransform lastWritten = btTransform::getIdentity();
    Vector3 kinematicVelocity, kinematicAngular;
    Vector3 preVelocity;  // before the step, for the contacts it makes
};

}  // namespace physics_detail
