/*
 * Plays a stored round on a second horse during the ride and shows the time gap at the fences.
 * FixedUpdate moves through the states in one direction: look for a round, wait for the timer,
 * ride, done. While riding, each fixed step takes one pose from the playback and checks
 * RideRecorder for a newly entered fence. Update only counts down how long the split stays up.
 */
#include "levelplay/ghost_rider.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "levelplay/game_manager.h"
#include "levelplay/ride_recorder.h"
#include "levelplay/round_archive.h"
#include "platform/clock.h"
#include "platform/horse.h"
#include "platform/render.h"
#include "platform/screen_view.h"
#include "platform/store.h"
#include "platform/objects.h"
#include "platform/ui_text.h"
#include "common/stored_keys.h"

std::string GhostRider::SplitText(float seconds) {
    // Rounding comes first, so the sign and the digits agree: -0.04 becomes 0 tenths and reads
    // "0.0 s" without a sign, while -0.84 becomes -8 tenths and reads 0.8 with a minus.
    const long tenths = std::lround(seconds * 10.0f);
    if (tenths == 0) return "0.0 s";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%ld.%ld s", tenths < 0 ? "\xE2\x88\x92" : "+", std::labs(tenths) / 10,
                  std::labs(tenths) % 10);
    return buf;
}

void GhostRider::Fade() {
    std::vector<MeshRenderer*> parts;
    horse->GetComponentsInChildren<MeshRenderer>(parts, true);
    for (MeshRenderer* m : parts) {
        // Paler and see-through, so it never passes for the horse being ridden.
        const Color c = m->color;
        // Each channel is lifted towards white: black turns into 0.55, 0.6, 0.7 and white stays
        // white. A second pass would pale the colours further, so this must run once; Look calls
        // it just before leaving the Looking state for good.
        m->color = Color{0.55f + 0.45f * c.r, 0.6f + 0.4f * c.g, 0.7f + 0.3f * c.b, opacity};
        m->castShadows = false;
    }
    // A figure of its own: whoever reads the screen for the ridden horse does not take the ghost.
    std::vector<ScreenFigure*> figures;
    horse->GetComponentsInChildren<ScreenFigure>(figures, true);
    for (ScreenFigure* f : figures)
        if (f->figure == "horse") f->figure = "ghost";
}

void GhostRider::Look() {
    GameManager* game = GameManager::instance;
    if (!game) return;
    // Done is set ahead of the checks, so every early return below ends the search for this ride.
    // Without a game manager the state stays Looking and the next fixed step tries again.
    state_ = State::Done;
    if (!horse || Store::GetInt(StoredKeys::kGhost, StoredKeys::kOnDefault) == 0) return;
    const int progress = GameManager::ProgressNumber();
    // Progress numbers run across chapters: level 3 of chapter 2 is 13, so the stored value must
    // be at least 13.
    if (Store::GetInt(StoredKeys::kLevelsPlayed, StoredKeys::kLevelsPlayedDefault) < progress) return;
    round_ = RoundArchive::LoadBest(progress, RoundArchive::CourseFingerprint(game->currentLevel()));
    if (!round_) return;
    legs_ = horse->GetComponent<Locomotion>();
    if (!legs_) return;
    Fade();
    state_ = State::Waiting;
}

void GhostRider::FixedUpdate() {
    if (state_ == State::Looking) Look();
    GameManager* game = GameManager::instance;
    // No return follows the change to Riding, so the first pose is applied in the same step that
    // starts the playback.
    if (state_ == State::Waiting && game && game->timerStarted()) {
        horse->SetActive(true);
        playback_.Begin(&*round_, legs_.get());
        state_ = State::Riding;
    }
    if (state_ != State::Riding) return;
    LocomotionPose pose;
    Locomotion* legs = legs_.get();
    // Its round over, or this ride's: the ghost goes.
    if (!legs || !playback_.Next(pose) || (game && game->isGameOver)) {
        horse->SetActive(false);
        state_ = State::Done;
        return;
    }
    legs->Pose(pose);

    // A fence this ride has just entered: how far ahead of the ghost or behind it.
    const RideRecorder* recorder = RideRecorder::instance;
    // If several fences were entered since the last check, only the latest gets a split.
    if (recorder && splitLabel && recorder->fencesEntered() > splitsShown_) {
        const int fence = recorder->fencesEntered() - 1;
        splitsShown_ = recorder->fencesEntered();
        const int ghostAt = round_->EnteredAt(fence);
        // A negative entry gives no split, and splitsShown_ has already moved on, so the fence is
        // not tried again.
        if (ghostAt >= 0) {
            // Entries are counted in steps: 400 here against 440 for the ghost, at 0.02 seconds a
            // step, gives -0.8 s. A tie takes the same colour as being ahead.
            splitLabel->text = SplitText(static_cast<float>(recorder->EnteredAt(fence) - ghostAt) * round_->stepSeconds);
            splitLabel->color = recorder->EnteredAt(fence) <= ghostAt ? Color{0.45f, 1.0f, 0.5f, 1} : Color{1.0f, 0.55f, 0.45f, 1};
            splitLabel->gameObject()->SetActive(true);
            splitLeft_ = splitSeconds;
        }
    }
}

void GhostRider::Update() {
    if (splitLeft_ <= 0) return;
    splitLeft_ -= Time::deltaTime();
    if (splitLeft_ <= 0 && splitLabel) splitLabel->gameObject()->SetActive(false);
}
