/*
 * Holds the result of each fence in a round and ranks finished rounds against each other. Begin
 * makes the rows, Jumped marks one as entered, Judged then settles its outcome, and Finish records
 * the round's result and length.
 */
#include "levelplay/round_sheet.h"

#include <cmath>

#include "levelplay/approach_line.h"
#include "platform/objects.h"

void RoundSheet::Begin(int fences) {
    *this = RoundSheet{};
    this->fences.resize(static_cast<size_t>(fences > 0 ? fences : 0));
    for (size_t i = 0; i < this->fences.size(); ++i) this->fences[i].number = static_cast<int>(i) + 1;
}

FenceResult* RoundSheet::Row(int number) {
    if (number < 1 || number > static_cast<int>(fences.size())) return nullptr;
    return &fences[static_cast<size_t>(number - 1)];
}

void RoundSheet::Jumped(int number, float at, const TakeOff* takeOff) {
    FenceResult* row = Row(number);
    // Only the first entry counts, so riding through the same fence again cannot overwrite its
    // time or take-off.
    if (!row || row->jumped) return;
    row->jumped = true;
    row->at = at;
    if (takeOff) {
        row->tookOff = true;
        row->takeOffMetres = takeOff->metres;
        row->takeOffSeconds = takeOff->seconds;
        row->gear = takeOff->gear;
    }
}

void RoundSheet::Judged(int number, bool knocked) {
    FenceResult* row = Row(number);
    // A verdict needs an entry first; a later verdict for the same fence replaces the earlier one.
    if (!row || !row->jumped) return;
    row->outcome = knocked ? FenceResult::Outcome::Knocked : FenceResult::Outcome::Clean;
}

void RoundSheet::Finish(bool won, float length) {
    if (finished) return;
    finished = true;
    completed = won;
    seconds = length;
}

bool RoundSheet::Measure(const Transform& fence, Vector3 from, float ideal, float gearSpeed, int gear, TakeOff& out) {
    const float along = ApproachLine::Of(fence).Along(from);
    if (along < 0 || along > ApproachLine::kStart || gearSpeed <= 0) return false;
    // With an ideal of 6, leaving at 6.4 gives 0.4 (early); at a gear speed of 8 that is 0.05 s.
    out.metres = along - ideal;
    out.seconds = out.metres / gearSpeed;
    out.gear = gear;
    return true;
}

int RoundSheet::CleanCount() const {
    int n = 0;
    for (const FenceResult& f : fences) n += f.outcome == FenceResult::Outcome::Clean;
    return n;
}

bool RoundSheet::BetterThan(const RoundSheet& other) const {
    if (completed != other.completed) return completed;
    if (CleanCount() != other.CleanCount()) return CleanCount() > other.CleanCount();
    // Equal times give false in both directions, so a tie is never better.
    return seconds < other.seconds;
}
