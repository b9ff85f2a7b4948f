#include "platform/horse.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/physics.h"

namespace {
constexpr float kRadToDeg = 57.29577951f;
// Below this the horse is standing, too slow to take off.
constexpr float kSlowestJump = 0.5f;

float YawOf(const Transform& t) {
    const Vector3 f = t.forward();
    return std::atan2(f.x, f.z) * kRadToDeg;
}
}  // namespace

void Locomotion::Awake() {
    body_ = GetComponent<Rigidbody>();
    if (!body_) body_ = gameObject()->AddComponent<Rigidbody>();
    body_->isKinematic = true;
    body_->useGravity = false;
}

void Locomotion::SetGear(int gear, bool immediately) {
    gear_ = Mathf::Clamp(gear, 0, kGearCount - 1);
    if (immediately && !airborne_) speed_ = gearSpeeds[gear_] * Mathf::Clamp01(steering.Value().y);
}

bool Locomotion::Jump() {
    if (airborne_ || gear_ < 1 || speed_ < kSlowestJump || jumpLengths[gear_] <= 0) return false;
    airborne_ = true;
    travelled_ = 0;
    jumpLength_ = jumpLengths[gear_];
    jumpHeight_ = jumpHeights[gear_];
    return true;
}

float Locomotion::ArcHeight(float x) const {
    const float half = jumpLength_ * 0.5f;
    const float u = (x - half) / half;
    return Mathf::Max(jumpHeight_ * (1.0f - u * u), 0.0f);
}

void Locomotion::FixedUpdate() {
    const float dt = Time::fixedDeltaTime();
    Transform& t = transform();
    const Vector2 input = steering.Value();
    const float drive = Mathf::Clamp01(input.y);
    const float steer = Mathf::Clamp(input.x, -1.0f, 1.0f);
    Vector3 position = t.position();
    float yaw = YawOf(t);

    if (!airborne_) {
        const float target = gearSpeeds[gear_] * drive;
        speed_ = Mathf::MoveTowards(speed_, target, (target > speed_ ? acceleration : deceleration) * dt);
        if (drive > 0) yaw += steer * turnRates[gear_] * dt;
        const float stride = strideLengths[gear_] > 0 ? strideLengths[gear_] : 1.0f;
        phase_ = Mathf::Repeat(phase_ + speed_ * dt / stride, 1.0f);
    }
    const Quaternion heading = Quaternion::Euler(0, yaw, 0);
    position += heading * Vector3::forward() * (speed_ * dt);
    position.y = groundHeight;
    if (airborne_) {
        travelled_ += speed_ * dt;
        if (travelled_ >= jumpLength_) {
            airborne_ = false;
            travelled_ = 0;
        } else {
            position.y = groundHeight + ArcHeight(travelled_);
        }
    }
    t.SetPosition(position);
    t.SetRotation(heading);
}
