#pragma once
// The horse-controller package: shared values through which controls talk to the horse, the
// horse's locomotion (speed gears, turning, jumping), its keyboard input, and mounting riders.
//
// A horse in a scene: the root object carries the tag "Animal", a Locomotion (which makes its own
// kinematic Rigidbody if there is none), a HorseKeyboardInput if keys should drive it, and a collider
// that covers body and legs; a child object at the saddle carries a Mount. A rider object carries a
// Rider whose `mount` is set before the rider object is activated.
#include <memory>
#include <utility>

#include "platform/math.h"
#include "platform/objects.h"

class Rigidbody;

// ---- shared values ------------------------------------------------------------------------------

// A value that several components share by holding the same pointer to it.
template <class T>
struct SharedVariable {
    T Value{};
};
using SharedBool = SharedVariable<bool>;
using SharedVector2 = SharedVariable<Vector2>;

// Either holds its own value or forwards reads and writes to a shared variable.
template <class T>
class ValueReference {
public:
    ValueReference() = default;
    explicit ValueReference(T value) : value_(value) {}
    explicit ValueReference(std::shared_ptr<SharedVariable<T>> variable) : variable_(std::move(variable)) {}

    T Value() const { return variable_ ? variable_->Value : value_; }
    void SetValue(T value) {
        if (variable_) variable_->Value = value;
        else value_ = value;
    }
    // Null goes back to the reference's own value, as it was before.
    void UseVariable(std::shared_ptr<SharedVariable<T>> variable) { variable_ = std::move(variable); }
    bool usesVariable() const { return variable_ != nullptr; }
    const std::shared_ptr<SharedVariable<T>>& variable() const { return variable_; }

private:
    T value_{};
    std::shared_ptr<SharedVariable<T>> variable_;
};
using BoolReference = ValueReference<bool>;
using Vector2Reference = ValueReference<Vector2>;

// ---- locomotion ---------------------------------------------------------------------------------

// Runs, turns and jumps on the ground plane by moving a kinematic Rigidbody in FixedUpdate, so that
// it makes contacts and enters triggers as it goes. The root stays at groundHeight except in a jump.
//
// Jump tuning. A jump is a symmetric arc of length 2D with height h(x) = H(1 - ((x - D) / D)^2) at
// x along the ground from the take-off, D being the approach distance of the gear at take-off
// (2.7, 3.0, 4.5, 5.5 for gears 1 to 4): taken off at D in front of a fence, the apex is over it.
// The horse's collider is a box whose bottom is at the root and whose half-length along travel is
// l = 0.8; bars are taken up to b = 0.1 deep (half). Over the fence the box spans x = s +- (l + b)
// for a take-off s in front of it, and the box is flat, so the lowest point of its bottom there is
// h at the end farthest from the apex: H(1 - (|s - D| + l + b)^2 / D^2). With the top bar at 1.3:
//   - clear from s = 0.8D to 1.2D:  H(1 - (0.2 + (l+b)/D)^2) >= 1.3 + margin
//   - knock from s = 1.4D on:       H(1 - (0.4 + (l+b)/D)^2) <  1.3, by a margin, because the
//     arc is only sampled once a step of 0.02 s (further out the horse lands short and runs into it)
// H per gear (walk, trot, canter, gallop) = 2.15, 2.0, 1.75, 1.68 gives, lowest bottom over the bar
// for b = 0.05 .. 0.1:
//   take-off 0.8D or 1.2D:  1.54 .. 1.58, 1.50 .. 1.53, 1.47 .. 1.49, 1.46 .. 1.47  (clear by 0.16+)
//   take-off 1.4D:          0.99 .. 1.05, 1.02 .. 1.07, 1.12 .. 1.14, 1.15 .. 1.16  (knock by 0.14+;
//                           the sampled arc lies at most 0.1 higher, still into the top bar)
// Slower gears need the higher arc because their arc is shorter against the same horse. The arc
// assumes an upright fence (all bars in one plane); a spread fence needs the longer gears.
class Locomotion : public Component {
public:
    static constexpr int kGearCount = 5;  // 0 halt, 1 walk, 2 trot, 3 canter, 4 gallop

    // x steers (-1 full left .. 1 full right), y is the forward drive (0 holds the horse even in gear,
    // 1 is the gear's full speed).
    Vector2Reference steering;

    float gearSpeeds[kGearCount] = {0.0f, 2.5f, 5.0f, 8.0f, 11.0f};     // units per second
    float turnRates[kGearCount] = {60.0f, 90.0f, 80.0f, 65.0f, 55.0f};  // degrees per second, full steering
    float strideLengths[kGearCount] = {1.7f, 1.7f, 2.4f, 3.0f, 3.7f};  // units per gait cycle
    float jumpLengths[kGearCount] = {0.0f, 5.4f, 6.0f, 9.0f, 11.0f};    // 2D, see above
    float jumpHeights[kGearCount] = {0.0f, 2.15f, 2.0f, 1.75f, 1.68f};  // H, see above
    float acceleration = 4.0f;  // units per second squared, speeding up
    float deceleration = 6.0f;  // slowing down
    float groundHeight = 0.0f;

    int currentSpeedIndex() const { return gear_; }
    void GearUp() { SetGear(gear_ + 1); }
    void GearDown() { SetGear(gear_ - 1); }
    // Clamped to 0..4. `immediately` also sets the speed at once, for a horse placed already running.
    void SetGear(int gear, bool immediately = false);
    // From the ground only, in gear and moving; keeps the horizontal speed and the heading until it
    // lands. False when the horse cannot jump now.
    bool Jump();

    float speed() const { return speed_; }           // along the ground, units per second
    float gaitPhase() const { return phase_; }       // 0..1, once per stride; holds in the air
    bool isAirborne() const { return airborne_; }
    float jumpProgress() const { return airborne_ && jumpLength_ > 0 ? travelled_ / jumpLength_ : 0.0f; }
    Rigidbody* body() const { return body_; }

    void Awake() override;
    void FixedUpdate() override;

private:
    float ArcHeight(float x) const;

    Rigidbody* body_ = nullptr;
    int gear_ = 0;
    float speed_ = 0;
    float phase_ = 0;
    bool airborne_ = false;
    float travelled_ = 0;
    float jumpLength_ = 0;
    float jumpHeight_ = 0;
};

// Keys for the horse: W or Up a gear up, S or Down a gear down, Space to jump. While the
// "Horizontal" axis (Left/Right or A/D) is held it steers, writing the steering component of the
// locomotion's steering value and leaving the drive as it is; on letting go it writes 0 once, so the
// on-screen controls steer again from then on.
class HorseKeyboardInput : public Component {
public:
    Ref<Locomotion> locomotion;  // the one on this object when left empty
    void Update() override;

private:
    bool steeringByKeys_ = false;
};

// ---- mounting -----------------------------------------------------------------------------------

// The saddle point: a rider sits at this object's origin, facing along its forward axis.
class Mount : public Component {};

class Rider : public Component {
public:
    Ref<Mount> mount;  // set before the rider object is activated

    // On activation the rider sits on its mount, carried by it from then on.
    void OnEnable() override;
    bool isMounted() const;
    // Leaves the saddle where it is now in the world.
    void Dismount();
};
