#pragma once
#include <vector>

#include "levelplay/fence_result.h"
#include "platform/math.h"

class Transform;

// The result sheet of one round: every fence of the course in order with its outcome, how well the
// horse met its take-off point, and when it was jumped. The level controller keeps one for the ride
// and fills it from what the hurdles report; the result panels and the ride report show it.
class RoundSheet {
public:
    // A fresh sheet for a course of `fences` fences, none jumped.
    void Begin(int fences);

    // Fence `number` entered `at` seconds into the round; `takeOff` is the horse's last take-off for
    // it, if it left the ground for it.
    struct TakeOff {
        float metres = 0;   // positive early, negative late
        float seconds = 0;  // the same at the gear's full speed
        int gear = 0;
    };
    void Jumped(int number, float at, const TakeOff* takeOff);
    void Judged(int number, bool knocked);
    // The round is over: won or lost, and its length in seconds.
    void Finish(bool completed, float seconds);

    // How far a take-off at `from` missed the ideal point `ideal` metres in front of the fence, along
    // the fence's line, at a gear of full speed `gearSpeed`. Nothing when the take-off was not on the
    // fence's approach at all (behind it, or farther out than the line begins): that jump was not for
    // this fence.
    static bool Measure(const Transform& fence, Vector3 from, float ideal, float gearSpeed, int gear, TakeOff& out);

    // Better than `other`: a won round beats a lost one; then more fences clean, then the shorter
    // round.
    bool BetterThan(const RoundSheet& other) const;
    int CleanCount() const;

    std::vector<FenceResult> fences;
    bool finished = false;
    bool completed = false;
    float seconds = 0;

    bool operator==(const RoundSheet&) const = default;

private:
    FenceResult* Row(int number);
};
