/*
 * Records a ride as packed poses plus a list of events. It waits for the game's timer to start;
 * FixedUpdate then calls Begin once, and Watch compares the game with remembered values and notes
 * changes before the step's pose is appended, so an event noted there carries the index of the
 * pose about to follow. BarFell is called from the bars' collisions instead. After the ride's end
 * recording runs on for tailSteps, unless the buffer fills first, and Finish offers the ended
 * round to the archive.
 */
#include "levelplay/ride_recorder.h"

#include <cmath>
#include <string>

#include "levelplay/game_manager.h"
#include "levelplay/hurdle.h"
#include "levelplay/round_archive.h"
#include "platform/clock.h"
#include "platform/horse.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace {
// Room kept for the header, the events and the check value; the rest is for the poses.
constexpr size_t kHeaderRoom = 64;
constexpr size_t kEventRoom = 3 * 1024;

float YawOf(const Transform& t) {
    const Vector3 f = t.forward();
    // A forward of +z gives 0 and +x gives 90; the factor turns radians into degrees.
    return std::atan2(f.x, f.z) * 57.29577951f;
}
}  // namespace

void RideRecorder::Awake() { instance = this; }

void RideRecorder::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void RideRecorder::Begin() {
    GameManager* game = GameManager::instance;
    Level& level = game->currentLevel();
    round_ = RideRecording{};
    round_.progress = GameManager::ProgressNumber();
    round_.course = RoundArchive::CourseFingerprint(level);
    round_.stepSeconds = Time::fixedDeltaTime();
    round_.fences = static_cast<int>(level.hurdles.size());
    // Reserved up to the limit that Note keeps, so adding events during the ride does not
    // reallocate.
    round_.events.reserve(RideRecording::kMaxEvents);
    encoder_.Reset(RideRecording::kMaxBytes - kHeaderRoom - kEventRoom);
    horse_ = game->rider ? game->rider->GetComponent<Locomotion>() : nullptr;
    if (Locomotion* legs = horse_.get()) round_.groundHeight = legs->groundHeight;
    fences_.clear();
    bars_.clear();
    for (size_t f = 0; f < level.hurdles.size(); ++f) {
        GameObject* fence = level.hurdles[f].get();
        fences_.push_back(fence ? fence->GetComponent<Hurdle>() : nullptr);
        if (!fence) continue;
        int index = 0;
        for (Transform* child : fence->transform().children()) {
            const Rigidbody* body = child->gameObject()->GetComponent<Rigidbody>();
            // Only bodies that fall on contact are numbered, from 0 within each fence: if the
            // first child is fixed, the next falling one is still bar 0. BarFell ignores objects
            // that are not in this list.
            if (body && body->fallOnFirstContact) bars_.push_back({child->gameObject(), static_cast<int>(f), index++});
        }
    }
    enteredAt_.clear();
    enteredAt_.reserve(fences_.size());
    judged_ = 0;
    // With the horse in gear 0 or higher, the first Watch sees a change and so notes the opening
    // gear.
    gear_ = -1;
    airborne_ = false;
    cash_ = game->collectedCash;
    endedAt_ = -1;
    recording_ = true;
    finished_ = false;
}

void RideRecorder::Note(RideRecording::EventKind kind, int fence, int bar, int value) {
    // Past the limit further events are dropped, while the poses go on.
    if (round_.events.size() >= RideRecording::kMaxEvents) return;
    round_.events.push_back({encoder_.steps(), kind, static_cast<std::uint8_t>(fence), static_cast<std::uint8_t>(bar), value});
}

void RideRecorder::BarFell(const GameObject* bar) {
    if (!recording_) return;
    for (const Bar& b : bars_)
        if (b.object == bar) {
            Note(RideRecording::EventKind::BarFell, b.fence, b.bar);
            return;
        }
}

// What changed since the last step: the fences are entered and judged in riding order, so only
// the next of each is looked at.
void RideRecorder::Watch() {
    const Locomotion* legs = horse_.get();
    if (legs) {
        if (legs->currentSpeedIndex() != gear_) {
            gear_ = legs->currentSpeedIndex();
            Note(RideRecording::EventKind::Gear, 0, 0, gear_);
        }
        if (legs->isAirborne() && !airborne_) Note(RideRecording::EventKind::TakeOff);
        airborne_ = legs->isAirborne();
    }
    // The number of entries doubles as the index of the next fence: with two entered, fences_[2]
    // is watched.
    const size_t next = enteredAt_.size();
    if (next < fences_.size() && fences_[next] && fences_[next]->entered()) {
        enteredAt_.push_back(encoder_.steps());
        Note(RideRecording::EventKind::FenceEntered, static_cast<int>(next));
    }
    // Judging trails entry, so judged_ cannot pass the number of fences entered. One fence at most
    // is settled here per step; a second waits for the next step.
    if (judged_ < static_cast<int>(enteredAt_.size())) {
        const Ref<Hurdle>& fence = fences_[static_cast<size_t>(judged_)];
        // A fence judged knocked removes its component.
        if (!fence || fence->judged()) {
            Note(RideRecording::EventKind::FenceJudged, judged_, 0, !fence || fence->knocked() ? 1 : 0);
            ++judged_;
        }
    }
    GameManager* game = GameManager::instance;
    if (game && game->collectedCash != cash_) {
        cash_ = game->collectedCash;
        // The value is the new total, not the gain: two pick-ups of 100 from zero are noted as 100
        // and 200.
        Note(RideRecording::EventKind::Pickup, 0, 0, cash_);
    }
    if (game && game->isGameOver && endedAt_ < 0) {
        endedAt_ = encoder_.steps();
        round_.finishStep = endedAt_;
        round_.completed = game->completed();
        Note(RideRecording::EventKind::RideEnded, 0, 0, round_.completed ? 1 : 0);
    }
}

void RideRecorder::FixedUpdate() {
    if (!recording_) {
        GameManager* game = GameManager::instance;
        // finished_ stops this recorder from beginning again while the timer still counts as
        // started.
        if (finished_ || !game || !game->timerStarted()) return;
        Begin();
    }
    Watch();
    if (const Locomotion* legs = horse_.get()) {
        const Transform& t = legs->transform();
        // A refused pose leaves the buffer as it was, so the poses before it stay readable; the
        // round is marked as truncated and closed at once.
        if (!encoder_.Append(t.position(), YawOf(t))) {
            round_.truncated = true;
            Finish();
            return;
        }
    }
    if (endedAt_ >= 0 && encoder_.steps() >= endedAt_ + tailSteps) Finish();
}

void RideRecorder::Finish() {
    if (!recording_) return;
    recording_ = false;
    finished_ = true;
    round_.steps = encoder_.steps();
    round_.poses = encoder_.bytes();
    GameManager* game = GameManager::instance;
    if (game) round_.penalties = game->penalties;
    // A ride cut off before its end (the scene left) is no round to keep.
    if (round_.finishStep >= 0 && RoundArchive::OfferBest(round_))
        Log::Info("Best clean round kept: " + std::to_string(round_.steps) + " steps in " +
                  std::to_string(round_.Serialize().size()) + " bytes");
}
