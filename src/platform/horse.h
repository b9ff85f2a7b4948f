#pragma once
// The horse-controller package: shared values through which controls talk to the horse, the
// horse's locomotion (speed gears, turning, jumping), its keyboard input, and mounting riders.
//
// A horse in a scene: the root object carries the tag "Animal", a Locomotion (which makes its own
// kinematic Rigidbody if there is none), a HorseKeyboardInput if keys should drive it, and a collider
// that covers body and legs; a child object at the saddle carries a Mount. A rider object carries a
// Rider whose `mount` is set before the rider object is activated.
#include <cstdint>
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

// What a horse shows at one step, as a replay or a ghost sets it: where it is, its heading, its
// gear and gait, and how far through a jump it is.
struct LocomotionPose {
    Vector3 position;
    float yaw = 0;  // degrees about y, 0 along +z
    int gear = 0;
    float speed = 0;
    float gaitPhase = 0;
    bool airborne = false;
    float jumpProgress = 0;
};

// Runs, turns and jumps on the ground plane by moving a kinematic Rigidbody in FixedUpdate, so that
// it makes contacts and enters triggers as it goes. The root stays at groundHeight except in a jump.
// Colliders on the layers of `solidLayers` stop it: the move along the ground is swept as a ball of
// `bodyRadius` and slides along what it meets instead of passing through.
//
// Jump tuning. A jump rises over `jumpRises` (a quarter sine), holds its height H and comes down over
// `jumpFalls`, `jumpLengths` along the ground in all. The horse's collider is a box whose bottom is at
// the root and whose half-length along travel is 0.8; bars are 0.1 deep, so over a fence taken off s
// in front of it the box is over the bar while the arc is between s - 0.85 and s + 0.85, and clears
// it when the arc's lowest point there is above the top bar (1.3 at most on the shipped courses).
//
// The window is set by the jump guide, which rides with the horse: at gear g with approach distance
// D (2.7, 3.0, 4.5, 5.5 for gears 1 to 4) and speed v, its ring turns green when the horse is about
// G = 1.2 D - v / 30 in front of the fence (the guide trails the horse a little). A rider who waits for
// green and reacts takes off later, so each gear clears from a little before green until 0.38 s
// after it (take-off from G + 0.05 v down to G - 0.38 v), and knocks from 0.3 s before green on
// (G + 0.3 v; further out still the horse lands short and runs into the fence):
//   gear  v    G     clear from .. to    knock from   rise  fall  length  H
//   1     2.5  3.16  3.28 .. 2.21        3.91         1.8   1.8    5.4   1.8
//   2     5.0  3.43  3.68 .. 1.53        4.93         1.1   2.0    6.0   2.0
//   3     8.0  5.13  5.53 .. 2.09        7.53         1.8   2.4    8.5   1.8
//   4    11.0  6.23  6.78 .. 2.05        9.53         1.8   3.0   10.5   1.8
// Over those spans the lowest point of the box's bottom stays above 1.45 (0.15 over the top bar);
// from the knock distance on it is below 1.2 somewhere over the bar. The arc is sampled once a
// step of 0.02 s, at most 0.22 m apart, well inside both margins.
class Locomotion : public Component {
public:
    static constexpr int kGearCount = 5;  // 0 halt, 1 walk, 2 trot, 3 canter, 4 gallop

    // x steers (-1 full left .. 1 full right), y is the forward drive (0 holds the horse even in gear,
    // 1 is the gear's full speed).
    Vector2Reference steering;
    // Steering added to the steering value's by a riding aid (-1 .. 1), the sum clamped to full
    // lock; the aid sets it every frame and the input never sees it.
    float assist = 0.0f;

    float gearSpeeds[kGearCount] = {0.0f, 2.5f, 5.0f, 8.0f, 11.0f};     // units per second
    float turnRates[kGearCount] = {60.0f, 90.0f, 80.0f, 65.0f, 55.0f};  // degrees per second, full steering
    float strideLengths[kGearCount] = {1.7f, 1.7f, 2.4f, 3.0f, 3.7f};  // units per gait cycle
    // See the tuning above.
    float jumpLengths[kGearCount] = {0.0f, 5.4f, 6.0f, 8.5f, 10.5f};
    float jumpHeights[kGearCount] = {0.0f, 1.8f, 2.0f, 1.8f, 1.8f};
    float jumpRises[kGearCount] = {0.0f, 1.8f, 1.1f, 1.3f, 1.3f};
    float jumpFalls[kGearCount] = {0.0f, 1.8f, 2.0f, 2.4f, 3.0f};
    float acceleration = 4.0f;  // units per second squared, speeding up
    float deceleration = 6.0f;  // slowing down
    float groundHeight = 0.0f;
    // Layers (bit n for layer n) whose colliders stop the horse; none by default.
    uint32_t solidLayers = 0;
    // The ball that is swept against them, its centre this high above the root.
    float bodyRadius = 0.8f;

    int currentSpeedIndex() const { return gear_; }
    void GearUp() { SetGear(gear_ + 1); }
    void GearDown() { SetGear(gear_ - 1); }
    // Clamped to 0..4. `immediately` also sets the speed at once, for a horse placed already running.
    void SetGear(int gear, bool immediately = false);
    // From the ground only, in gear and moving; keeps the horizontal speed and the heading until it
    // lands. False when the horse cannot jump now.
    bool Jump();
    // Comes to a halt (finishing a jump in the air first) and stays there: no more gears, jumps or
    // turns.
    void Halt();
    bool halted() const { return halted_; }
    // Shows the pose and stops simulating: from now on only Pose moves the horse, until
    // EndPose, from which it rides on (a halted horse stays halted, at a standstill).
    void Pose(const LocomotionPose& pose);
    void EndPose();
    bool posed() const { return posed_; }

    float speed() const { return speed_; }           // along the ground, units per second
    float gaitPhase() const { return phase_; }       // 0..1, once per stride; holds in the air
    bool isAirborne() const { return airborne_; }
    // Where and in which gear the horse last left the ground, and how many jumps it has made; a
    // new take-off shows as a higher count.
    int jumpCount() const { return jumps_; }
    Vector3 takeOffPosition() const { return takeOffAt_; }
    int takeOffGear() const { return takeOffGear_; }
    float jumpProgress() const { return airborne_ && jumpLength_ > 0 ? travelled_ / jumpLength_ : 0.0f; }
    Rigidbody* body() const { return body_; }

    void Awake() override;
    void FixedUpdate() override;

private:
    float ArcHeight(float x) const;
    // The position reached moving `move` (flat) from `from`, stopped by or sliding along walls.
    Vector3 SweptMove(Vector3 from, Vector3 move) const;

    Rigidbody* body_ = nullptr;
    int gear_ = 0;
    float speed_ = 0;
    float phase_ = 0;
    bool airborne_ = false;
    float travelled_ = 0;
    float jumpLength_ = 0;
    float jumpHeight_ = 0;
    float jumpRise_ = 0;
    float jumpFall_ = 0;
    bool halted_ = false;
    bool posed_ = false;
    int jumps_ = 0;
    Vector3 takeOffAt_{0, 0, 0};
    int takeOffGear_ = 0;
};

// Keys for the horse: W or Up a gear up, S or Down a gear down, Space to jump. While the
// "Horizontal" axis (Left/Right or A/D) is held it steers, writing the steering component of the
// locomotion's steering value and leaving the drive as it is. The value ramps: it reaches full lock
// steerRise seconds into a hold (the turn builds over half a second, so that a tap is a small
// correction) and goes back to 0 over steerFall seconds after letting go; once
// back at 0 the keys leave the value alone, so the on-screen controls steer again.
class HorseKeyboardInput : public Component {
public:
    Ref<Locomotion> locomotion;  // the one on this object when left empty
    float steerRise = 0.5f;
    float steerFall = 0.2f;
    void Update() override;

    // The steering the keys give now, -1 to 1.
    float keySteering() const { return steered_; }

private:
    bool steeringByKeys_ = false;
    float steered_ = 0.0f;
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
