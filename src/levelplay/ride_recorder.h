#pragma once
// Records the running round at every fixed step from the start button on: the ridden horse's pose,
// its gears and take-offs, each fence as it is entered and judged, each bar as it falls and each
// pick-up. It goes on for a moment after the end, so that a replay shows the finish, then keeps
// the round: for the replay, and in the data folder as the level's best when it is a faster
// clean round. A steady step allocates nothing: every buffer is sized when recording begins.
#include <vector>

#include "levelplay/pose_encoder.h"
#include "levelplay/ride_recording.h"
#include "platform/objects.h"

class Hurdle;
class Locomotion;

class RideRecorder : public Component {
public:
    static inline RideRecorder* instance = nullptr;
    // Steps recorded after the end of the ride.
    int tailSteps = 40;

    // A bar of the course fell (its first contact); from HurdlePipe.
    void BarFell(const GameObject* bar);
    // Ends the recording now if it still runs (a replay asked for before the tail is over).
    void Finish();

    bool recording() const { return recording_; }
    // The round once it has been finished, else null.
    const RideRecording* round() const { return finished_ ? &round_ : nullptr; }
    // Steps recorded so far; the fences entered so far and the step of each.
    int steps() const { return encoder_.steps(); }
    int fencesEntered() const { return static_cast<int>(enteredAt_.size()); }
    int EnteredAt(int fence) const { return enteredAt_[static_cast<size_t>(fence)]; }

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    static void ResetStatics() { instance = nullptr; }

private:
    struct Bar {
        const GameObject* object;
        int fence, bar;
    };
    void Begin();
    void Note(RideRecording::EventKind kind, int fence = 0, int bar = 0, int value = 0);
    void Watch();

    bool recording_ = false;
    bool finished_ = false;
    int endedAt_ = -1;
    RideRecording round_;
    PoseEncoder encoder_;
    Ref<Locomotion> horse_;
    std::vector<Ref<Hurdle>> fences_;
    std::vector<Bar> bars_;
    std::vector<int> enteredAt_;
    int judged_ = 0;
    int gear_ = -1;
    bool airborne_ = false;
    int cash_ = 0;
};
