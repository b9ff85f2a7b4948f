/*
 * Plays a finished round back on the ride's own horse and course. Play copies the round, puts the
 * bars back and starts playback_; from then on each fixed step goes through StepOnce, which poses
 * the horse and hands that step's events to Apply. The replay counts in its own tallies and leaves
 * the game's alone, so Close can put the ride's result back on the display. Whatever Play hides or
 * redirects is remembered in the hidden and hid fields for Close to undo.
 */
#include "levelplay/ride_replay.h"

#include <cstdio>
#include <string>

#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "levelplay/level_complete_ui.h"
#include "levelplay/level_fail_ui.h"
#include "levelplay/navigation_guide.h"
#include "levelplay/ride_recorder.h"
#include "platform/clock.h"
#include "platform/horse.h"
#include "platform/physics.h"
#include "platform/objects.h"
#include "platform/ui_text.h"

namespace {
// Minutes, seconds and tenths: 754 tenths give 1:15.4.
std::string ReplayClock(int tenths) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%d:%02d.%d", tenths / 600, (tenths / 10) % 60, tenths % 10);
    return buf;
}
}  // namespace

void RideReplay::Play() {
    GameManager* game = GameManager::instance;
    RideRecorder* recorder = RideRecorder::instance;
    if (playing_ || !game || !recorder || !game->rider) return;
    // round() stays null until the recording is finished, so a tail still running has to be ended
    // first.
    recorder->Finish();
    const RideRecording* round = recorder->round();
    if (!round || round->steps == 0) return;
    round_ = *round;
    horse_ = game->rider->GetComponent<Locomotion>();
    if (!horse_) return;

    LearnBars();
    RestoreBars();

    // The horse goes through the course again without touching it.
    for (Collider* c : game->rider->GetComponents<Collider>()) c->SetEnabled(false);
    GameUI* ui = GameUI::instance;
    // Only a panel that is showing is remembered, so that Close does not bring up one that was
    // hidden.
    hiddenPanel_ = nullptr;
    if (ui) {
        for (GameObject* panel : {ui->levelCompleteUI ? ui->levelCompleteUI->gameObject() : nullptr,
                                  ui->levelFailUI ? ui->levelFailUI->gameObject() : nullptr})
            if (panel && panel->activeSelf()) {
                hiddenPanel_ = panel;
                panel->SetActive(false);
            }
    }
    if (NavigationGuide* guide = NavigationGuide::Instance; guide && !game->currentLevel().hurdles.empty()) {
        // Taken once and kept over later replays, since Close points the guide back at it without
        // clearing it.
        if (!hiddenTarget_) hiddenTarget_ = guide->currentHurdle;
        guide->currentHurdle = game->currentLevel().hurdles.front();
    }
    cash_ = penalties_ = judged_ = 0;
    shownTenths_ = -1;
    playback_.Begin(&round_, horse_.get());
    // Set before the first StepOnce: if that finds no pose it calls Close, which does nothing
    // unless playing_ is set.
    playing_ = true;
    game->replaying = true;
    paused_ = false;
    Time::SetTimeScale(1.0f);
    if (pauseLabel) pauseLabel->text = "Pause";
    if (controls) controls->SetActive(true);
    // Noted only when the controls were showing, so that Close does not switch on controls that
    // were already off.
    if (ridingControls && ridingControls->activeSelf()) {
        ridingControls->SetActive(false);
        hidControls_ = true;
    }
    StepOnce();
    ShowTallies();
}

// Where each bar rests, taken on the ride's first steps, before any bar can have been touched.
void RideReplay::LearnBars() {
    GameManager* game = GameManager::instance;
    if (barsKnown_ || !game) return;
    // Set only once there is a game, so an earlier call is tried again; after that the bars are
    // never listed twice.
    barsKnown_ = true;
    const Level& level = game->currentLevel();
    for (size_t f = 0; f < level.hurdles.size(); ++f) {
        GameObject* fence = level.hurdles[f].get();
        // A missing fence still uses up its index, which keeps f in line with the fence numbers in
        // the events.
        if (!fence) continue;
        int index = 0;
        for (Transform* child : fence->transform().children()) {
            Rigidbody* body = child->gameObject()->GetComponent<Rigidbody>();
            // Other children take no number: a post followed by two bars gives bars 0 and 1. Apply
            // matches these numbers against the recorded ones, so both must count alike.
            if (!body || !body->fallOnFirstContact) continue;
            bars_.push_back({body, child->localPosition(), child->localRotation(), static_cast<int>(f), index++});
        }
    }
}

// Works in the fence's own frame, as LearnBars did, and passes over bars whose body is gone.
void RideReplay::RestoreBars() {
    for (Bar& b : bars_) {
        Rigidbody* body = b.body.get();
        if (!body) continue;
        Transform& t = body->transform();
        t.SetLocalPosition(b.restPosition);
        t.SetLocalRotation(b.restRotation);
        body->Rest();
    }
}

void RideReplay::Apply(const RideRecording::Event& e) {
    using Kind = RideRecording::EventKind;
    GameManager* game = GameManager::instance;
    switch (e.kind) {
        // Entering the last fence leaves the guide where it is: of 8 fences, index 7 gives 8 < 8,
        // which fails.
        case Kind::FenceEntered:
            // As the entry into a fence moved the guide on in the ride.
            if (game && NavigationGuide::Instance && e.fence + 1u < game->currentLevel().hurdles.size())
                NavigationGuide::Instance->currentHurdle = game->currentLevel().hurdles[e.fence + 1u];
            break;
        case Kind::FenceJudged:
            // Clean and knocked fences both count as judged; only a knocked one adds a penalty.
            ++judged_;
            penalties_ += e.value != 0 ? 1 : 0;
            ShowTallies();
            break;
        case Kind::BarFell:
            // A bar that is already down is not made to fall again.
            for (Bar& b : bars_)
                if (b.fence == e.fence && b.bar == e.bar && b.body && !b.body->hasFallen()) b.body->Fall();
            break;
        case Kind::Pickup:
            // The event carries the running total, so it replaces the tally and is not added to
            // it.
            cash_ = e.value;
            ShowTallies();
            break;
        default: break;
    }
}

// Next comes first, as the event range read below belongs to the step it moved to. Without a horse
// or a further pose the replay closes, so callers must look at playing_ again afterwards.
void RideReplay::StepOnce() {
    LocomotionPose pose;
    Locomotion* legs = horse_.get();
    if (!legs || !playback_.Next(pose)) {
        Close();
        return;
    }
    legs->Pose(pose);
    for (size_t i = playback_.firstEvent(); i < playback_.endEvent(); ++i) Apply(round_.events[i]);
}

void RideReplay::ShowTallies() {
    GameManager* game = GameManager::instance;
    if (!game || !GameUI::instance) return;
    // Whole seconds, rounded down: step 130 at 0.02 s is 2.6 s, so a level of 60 shows 58.
    const int elapsed = static_cast<int>(static_cast<float>(playback_.step()) * round_.stepSeconds);
    GameUI::instance->UpdateInfo(cash_, penalties_, judged_, game->currentLevel().time - elapsed);
}

void RideReplay::FixedUpdate() {
    // Runs during the ride as well, because the rest positions must be read before a bar is
    // knocked.
    if (!barsKnown_) LearnBars();
    if (!playing_) return;
    if (playback_.done()) {
        Close();
        return;
    }
    const int second = static_cast<int>(static_cast<float>(playback_.step()) * round_.stepSeconds);
    StepOnce();
    // The display changes only with the whole second, about once in 50 steps at 0.02 s. If
    // StepOnce closed the replay, the ride's own result is showing and must not be overwritten.
    if (playing_ && static_cast<int>(static_cast<float>(playback_.step()) * round_.stepSeconds) != second) ShowTallies();
}

void RideReplay::Update() {
    if (!playing_ || !clockLabel) return;
    const int tenths = static_cast<int>(static_cast<float>(playback_.step()) * round_.stepSeconds * 10.0f);
    // Update may run several times within one tenth; the text is built only when the tenth
    // changes.
    if (tenths == shownTenths_) return;
    shownTenths_ = tenths;
    const int total = static_cast<int>(static_cast<float>(round_.steps) * round_.stepSeconds * 10.0f);
    clockLabel->text = "Replay " + ReplayClock(tenths) + " / " + ReplayClock(total);
}

void RideReplay::TogglePause() {
    if (!playing_) return;
    paused_ = !paused_;
    // A time scale of 0 holds back the fixed steps that drive the replay. Skip calls StepOnce
    // itself and so works while paused.
    Time::SetTimeScale(paused_ ? 0.0f : 1.0f);
    if (pauseLabel) pauseLabel->text = paused_ ? "Play" : "Pause";
}

void RideReplay::Skip() {
    if (!playing_) return;
    // With a lead of 1.5 s and steps of 0.02 s this is 75 steps. A fence entered at 400 gives the
    // target 325, and the loop below stops at 324. From there 325 > 325 fails, so the next skip
    // goes on to a later fence. With none ahead the target is the end of the round.
    const int lead = static_cast<int>(skipLead / round_.stepSeconds);
    int target = round_.steps;
    for (const RideRecording::Event& e : round_.events)
        if (e.kind == RideRecording::EventKind::FenceEntered && e.step - lead > playback_.step() + 1) {
            target = e.step - lead;
            break;
        }
    while (playing_ && playback_.step() < target - 1) StepOnce();
    ShowTallies();
}

void RideReplay::Close() {
    // Keeps a second call from undoing things twice.
    if (!playing_) return;
    playing_ = false;
    paused_ = false;
    Time::SetTimeScale(1.0f);
    if (controls) controls->SetActive(false);
    if (hidControls_ && ridingControls) ridingControls->SetActive(true);
    hidControls_ = false;
    if (GameManager* game = GameManager::instance) {
        game->replaying = false;
        if (GameUI::instance)
            GameUI::instance->UpdateInfo(game->collectedCash, game->penalties, game->hurdlesCrossed, game->remainingTime);
        if (NavigationGuide::Instance && hiddenTarget_) NavigationGuide::Instance->currentHurdle = hiddenTarget_;
    }
    if (hiddenPanel_) hiddenPanel_->SetActive(true);
    hiddenPanel_ = nullptr;
}
