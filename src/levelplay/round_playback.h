#pragma once
// Plays a recorded round back one step at a time: the pose of each step, worked out into what
// the horse shows (gear, speed, gait, how far through a jump), and the events of that step.
#include <cstddef>

#include "levelplay/pose_decoder.h"
#include "levelplay/ride_recording.h"
#include "platform/horse.h"

class RoundPlayback {
public:
    // `recording` must outlive the playback; `tuning` gives the strides and jump lengths.
    void Begin(const RideRecording* recording, const Locomotion* tuning);
    // The next step's pose; false once the recording is over.
    bool Next(LocomotionPose& pose);
    // The step of the pose last given (-1 before the first).
    int step() const { return step_; }
    // The events of that step: [firstEvent(), endEvent()) of recording()->events.
    std::size_t firstEvent() const { return firstEvent_; }
    std::size_t endEvent() const { return endEvent_; }
    const RideRecording* recording() const { return recording_; }
    bool done() const { return !recording_ || step_ + 1 >= recording_->steps; }

private:
    const RideRecording* recording_ = nullptr;
    const Locomotion* tuning_ = nullptr;
    PoseDecoder decoder_;
    int step_ = -1;
    std::size_t firstEvent_ = 0, endEvent_ = 0;
    LocomotionPose last_;
    int jumpGear_ = 0;
    float jumped_ = 0;  // along the ground since the take-off
};
