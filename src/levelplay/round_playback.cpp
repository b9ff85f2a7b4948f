/*
 * Turns the decoded position and yaw of each step back into a full horse pose. Every call to Next
 * builds on the pose and event range left by the one before, so steps can only be read forwards,
 * and starting again takes another Begin. Speed, gait and jump progress are worked out from the
 * ground covered between two steps.
 */
#include "levelplay/round_playback.h"

#include <cmath>

#include "levelplay/pose_encoder.h"

void RoundPlayback::Begin(const RideRecording* recording, const Locomotion* tuning) {
    recording_ = recording;
    tuning_ = tuning;
    decoder_.Reset(recording ? &recording->poses : nullptr, recording ? recording->steps : 0);
    step_ = -1;
    firstEvent_ = endEvent_ = 0;
    last_ = LocomotionPose{};
    jumpGear_ = 0;
    jumped_ = 0;
}

bool RoundPlayback::Next(LocomotionPose& pose) {
    if (!recording_) return false;
    Vector3 position;
    float yaw = 0;
    if (!decoder_.Next(position, yaw)) return false;
    ++step_;
    const auto& events = recording_->events;
    // The cursor never moves back, so events must be stored in ascending step order.
    firstEvent_ = endEvent_;
    while (firstEvent_ < events.size() && events[firstEvent_].step < step_) ++firstEvent_;
    endEvent_ = firstEvent_;
    LocomotionPose next = last_;
    bool tookOff = false;
    while (endEvent_ < events.size() && events[endEvent_].step == step_) {
        const RideRecording::Event& e = events[endEvent_++];
        if (e.kind == RideRecording::EventKind::Gear) next.gear = e.value;
        if (e.kind == RideRecording::EventKind::TakeOff) tookOff = true;
    }
    const float dt = recording_->stepSeconds;
    const Vector3 moved{position.x - last_.position.x, 0, position.z - last_.position.z};
    // The first step has no real predecessor, only a default pose, so its distance is zero instead
    // of a leap from there.
    const float ground = step_ == 0 ? 0.0f : moved.magnitude();
    next.position = position;
    next.yaw = yaw;
    next.speed = ground / dt;
    // Off the ground while above it (the rounding puts a horse on the ground at its height exactly).
    next.airborne = position.y > recording_->groundHeight + 0.5f * PoseEncoder::kPositionStep;
    // The gear is frozen here, so a change in the air does not alter the jump's length.
    if (tookOff || (next.airborne && !last_.airborne)) {
        jumpGear_ = next.gear;
        jumped_ = 0;
    }
    if (next.airborne) {
        jumped_ += ground;
        const float length = tuning_ ? tuning_->jumpLengths[Mathf::Clamp(jumpGear_, 0, Locomotion::kGearCount - 1)] : 0.0f;
        next.jumpProgress = length > 0 ? Mathf::Clamp01(jumped_ / length) : 0.0f;
    } else {
        next.jumpProgress = 0;
        const float stride = tuning_ ? tuning_->strideLengths[Mathf::Clamp(next.gear, 0, Locomotion::kGearCount - 1)] : 1.0f;
        // With a stride of 4, a phase of 0.9 and 1 covered gives 1.15, which wraps to 0.15.
        next.gaitPhase = Mathf::Repeat(last_.gaitPhase + ground / (stride > 0 ? stride : 1.0f), 1.0f);
    }
    last_ = next;
    pose = next;
    return true;
}
