/*
 * Connects the Rigidbody and Collider components to the physics world. Enabling registers a
 * component with the current world, and disabling or destroying it unregisters it from the world
 * it joined. Velocities go straight to the Bullet body when there is a dynamic one, while forces
 * and torques are summed in the component until the world's next step takes them.
 */
#include "platform/bullet/bullet_state.h"
#include "platform/physics.h"

using namespace physics_detail;

// ---- Rigidbody ----------------------------------------------------------------------------------

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->Register(this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->Unregister(this);
}

// Unregistering clears world_, so a component that was disabled first does nothing here.
Rigidbody::~Rigidbody() {
    if (world_) world_->Unregister(this);
}

// A kinematic body reports the velocity worked out from its last change of pose. Before a Bullet
// body exists, the stored value answers.
Vector3 Rigidbody::velocity() const {
    if (state_ && state_->body) {
        if (state_->mode == BodyState::Kinematic) return state_->kinematicVelocity;
        return FromBt(state_->body->getLinearVelocity());
    }
    return isKinematic ? Vector3{} : velocity_;
}

// The value is stored even without a dynamic body, since a newly created one starts with it.
// Bullet does not move a sleeping body, hence the activate.
void Rigidbody::SetVelocity(Vector3 v) {
    if (isKinematic) return;
    velocity_ = v;
    if (state_ && state_->body && state_->mode == BodyState::Dynamic) {
        state_->body->setLinearVelocity(ToBt(v));
        state_->body->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (state_ && state_->body) {
        if (state_->mode == BodyState::Kinematic) return state_->kinematicAngular;
        return FromBt(state_->body->getAngularVelocity());
    }
    return isKinematic ? Vector3{} : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    if (isKinematic) return;
    angularVelocity_ = w;
    if (state_ && state_->body && state_->mode == BodyState::Dynamic) {
        state_->body->setAngularVelocity(ToBt(w));
        state_->body->activate(true);
    }
}

// Each mode has its own sum because the step scales them differently. A kinematic or resting body
// has its sums discarded there.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force: force_ += force; break;
    case ForceMode::Acceleration: acceleration_ += force; break;
    case ForceMode::Impulse: impulse_ += force; break;
    case ForceMode::VelocityChange: velocityChange_ += force; break;
    }
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force: torque_ += torque; break;
    case ForceMode::Acceleration: angularAcceleration_ += torque; break;
    case ForceMode::Impulse: torqueImpulse_ += torque; break;
    case ForceMode::VelocityChange: angularVelocityChange_ += torque; break;
    }
}

void Rigidbody::WakeUp() {
    wakeRequested_ = true;
    if (state_ && state_->body && state_->mode == BodyState::Dynamic) state_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    return state_ && state_->body && state_->mode == BodyState::Dynamic &&
           state_->body->getActivationState() == ISLAND_SLEEPING;
}

// ---- Collider -----------------------------------------------------------------------------------

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->Register(this);
}

void Collider::OnDisable() {
    if (world_) world_->Unregister(this);
}

Collider::~Collider() {
    if (world_) world_->Unregister(this);
}

// Once placed, the world's grouping answers. Until then the hierarchy is searched upwards from the
// collider's own object, and the nearest active Rigidbody wins.
Rigidbody* Collider::attachedRigidbody() const {
    if (state_ && state_->placed) return state_->owner ? state_->owner->rb : nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}
