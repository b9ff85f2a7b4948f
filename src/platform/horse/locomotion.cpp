/*
 * Drives a horse over level ground in fixed steps and carries it through jumps along a computed
 * arc. FixedUpdate turns the gear and steering into speed, heading and a swept move, then writes
 * the transform. Jump only sets up the arc; while airborne_ is set, that step leaves speed and
 * heading alone until travelled_ reaches jumpLength_. Pose places the horse from outside and
 * suspends the step until EndPose.
 */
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

// Mid-air only the gear changes, since take-off speed carries the jump through. On the ground,
// immediately skips the easing: a gear speed of 8 at half drive gives 4 at once.
void Locomotion::SetGear(int gear, bool immediately) {
    if (halted_) return;
    gear_ = Mathf::Clamp(gear, 0, kGearCount - 1);
    if (immediately && !airborne_) speed_ = gearSpeeds[gear_] * Mathf::Clamp01(steering.Value().y);
}

// The gear's sizes are copied at take-off, so changing gear in the air does not reshape the arc.
bool Locomotion::Jump() {
    if (halted_ || airborne_ || gear_ < 1 || speed_ < kSlowestJump || jumpLengths[gear_] <= 0) return false;
    airborne_ = true;
    ++jumps_;
    takeOffAt_ = transform().position();
    takeOffGear_ = gear_;
    travelled_ = 0;
    jumpLength_ = jumpLengths[gear_];
    jumpHeight_ = jumpHeights[gear_];
    // Capping rise and fall at half the length keeps them from overlapping; the 0.01 floor keeps
    // ArcHeight from dividing by zero.
    jumpRise_ = Mathf::Clamp(jumpRises[gear_], 0.01f, jumpLength_ * 0.5f);
    jumpFall_ = Mathf::Clamp(jumpFalls[gear_], 0.01f, jumpLength_ * 0.5f);
    return true;
}

// Leaves speed_ alone, so FixedUpdate eases it toward gear 0's target.
void Locomotion::Halt() {
    gear_ = 0;
    halted_ = true;
}

// Quarter sine up, level top, quarter sine down: with rise 2 and height 1, x = 1 gives about 0.71.
float Locomotion::ArcHeight(float x) const {
    constexpr float kQuarter = 1.5707963f;
    if (x <= 0 || x >= jumpLength_) return 0.0f;
    if (x < jumpRise_) return jumpHeight_ * std::sin(kQuarter * x / jumpRise_);
    if (x > jumpLength_ - jumpFall_) return jumpHeight_ * std::sin(kQuarter * (jumpLength_ - x) / jumpFall_);
    return jumpHeight_;
}

// Gives up whatever is left of the move after three sweeps, so a corner cannot loop it.
Vector3 Locomotion::SweptMove(Vector3 from, Vector3 move) const {
    if (solidLayers == 0) return from + move;
    // Kept back from what it meets, so the next sweep does not start touching it.
    constexpr float kSkin = 0.02f;
    const Vector3 lift{0, bodyRadius, 0};
    for (int attempt = 0; attempt < 3; ++attempt) {
        const float length = move.magnitude();
        if (length < 1e-5f) break;
        const Vector3 dir = move / length;
        RaycastHit hit;
        if (!Physics::SphereCast(from + lift, bodyRadius, dir, length + kSkin, hit, solidLayers)) return from + move;
        Vector3 normal{hit.normal.x, 0, hit.normal.z};
        normal = normal.normalized();
        // Moving away from a wall it already touches.
        if (Vector3::Dot(dir, normal) >= 0) return from + move;
        // A 0.10 move that hits at 0.07 travels 0.05 and leaves 0.05 to slide.
        const float travel = Mathf::Max(hit.distance - kSkin, 0.0f);
        from += dir * Mathf::Min(travel, length);
        // What is left of the move, less its part into the wall: the horse slides along it.
        Vector3 rest = dir * (length - Mathf::Min(travel, length));
        rest -= normal * Vector3::Dot(rest, normal);
        move = rest;
    }
    return from;
}

void Locomotion::Pose(const LocomotionPose& pose) {
    posed_ = true;
    gear_ = Mathf::Clamp(pose.gear, 0, kGearCount - 1);
    speed_ = pose.speed;
    phase_ = pose.gaitPhase;
    airborne_ = pose.airborne;
    // Stands in for gears without a jump length, so progress still maps to a distance.
    jumpLength_ = jumpLengths[gear_] > 0 ? jumpLengths[gear_] : 1.0f;
    travelled_ = airborne_ ? Mathf::Clamp01(pose.jumpProgress) * jumpLength_ : 0.0f;
    transform().SetPositionAndRotation(pose.position, Quaternion::Euler(0, pose.yaw, 0));
}

void Locomotion::EndPose() {
    posed_ = false;
    airborne_ = false;
    travelled_ = 0;
    if (halted_) {
        gear_ = 0;
        speed_ = 0;
    }
}

void Locomotion::FixedUpdate() {
    if (posed_) return;
    const float dt = Time::fixedDeltaTime();
    Transform& t = transform();
    const Vector2 input = steering.Value();
    const float drive = Mathf::Clamp01(input.y);
    const float steer = Mathf::Clamp(Mathf::Clamp(input.x, -1.0f, 1.0f) + assist, -1.0f, 1.0f);
    Vector3 position = t.position();
    float yaw = YawOf(t);

    if (!airborne_) {
        const float target = gearSpeeds[gear_] * drive;
        speed_ = Mathf::MoveTowards(speed_, target, (target > speed_ ? acceleration : deceleration) * dt);
        if (drive > 0 && !halted_) yaw += steer * turnRates[gear_] * dt;
    }
    const Quaternion heading = Quaternion::Euler(0, yaw, 0);
    const Vector3 wanted = heading * Vector3::forward() * (speed_ * dt);
    const Vector3 flat{position.x, groundHeight, position.z};
    const Vector3 reached = SweptMove(flat, wanted);
    if (!airborne_ && dt > 0) {
        // Against a wall the horse is only as fast as it gets on.
        const Vector3 moved = reached - flat;
        // The small margin keeps rounding from wearing speed down.
        speed_ = Mathf::Min(speed_, moved.magnitude() / dt + 1e-4f);
        const float stride = strideLengths[gear_] > 0 ? strideLengths[gear_] : 1.0f;
        phase_ = Mathf::Repeat(phase_ + speed_ * dt / stride, 1.0f);
    }
    position = reached;
    position.y = groundHeight;
    if (airborne_) {
        // Counts speed, not distance reached, so a jump into a wall still ends.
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
