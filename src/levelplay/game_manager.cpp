#include "levelplay/game_manager.h"

#include "levelplay/best_rounds.h"
#include "common/level_progress.h"
#include "common/stored_keys.h"
#include "levelplay/game_ui.h"
#include "levelplay/hurdle.h"
#include "levelplay/j_way_point.h"
#include "levelplay/level_complete_ui.h"
#include "levelplay/level_fail_ui.h"
#include "levelplay/take_off_cue.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/horse.h"
#include "platform/store.h"
#include "progression/home_camera.h"
#include "progression/rider_selection.h"
#include "shell/audio_manager.h"

Level& GameManager::currentLevel() { return levelsData[static_cast<size_t>(LevelNo - 1)]; }

int GameManager::ProgressNumber() { return LevelProgress::Number(ChapterNo, LevelNo); }

void GameManager::Start() {
    AudioEngine::Get().SetPaused(false);

    // Two environments serve three chapters: chapter 2 has its own, 1 and 3 share the other.
    chapters[ChapterNo == 2 ? 0 : 1]->SetActive(false);

    Level& level = currentLevel();
    Hurdle* previous = nullptr;
    for (size_t i = 0; i < level.hurdles.size(); ++i) {
        GameObject* object = level.hurdles[i].get();
        object->SetActive(true);
        Hurdle* hurdle = object->GetComponent<Hurdle>();
        hurdle->isFinal = i + 1 == level.hurdles.size();
        hurdle->number = static_cast<int>(i) + 1;
        if (previous) previous->nextHurdle = hurdle;
        previous = hurdle;
    }

    // The path ends at this level's last waypoint, whatever the scene linked after it.
    if (!level.waypoints.empty()) level.waypoints.back()->GetComponent<JWayPoint>()->next.reset();

    GameObject* horse = horses[static_cast<size_t>(HomeCamera::horseIndex)].get();
    horse->SetActive(true);
    // The rider mounts when its object becomes active, so the mount has to be known first.
    GameObject* riderObject = riders[static_cast<size_t>(RiderSelection::riderIndex)].get();
    riderObject->GetComponent<Rider>()->mount = horse->GetComponentInChildren<Mount>(true);
    riderObject->SetActive(true);

    rider = horse;
    instance = this;

    Screen::SetSleepTimeout(Screen::NeverSleep);

    remainingTime = level.time;
    hurdlesCrossed = 0;
    sheet.Begin(static_cast<int>(level.hurdles.size()));
    GameUI::instance->UpdateInfo(collectedCash, penalties, 0, remainingTime);

    if (AudioManager* audio = AudioManager::Instance(); audio && audio->bgmSource) audio->bgmSource->Stop();
}

void GameManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GameManager::ShowTallies() {
    GameUI::instance->UpdateInfo(collectedCash, penalties, hurdlesCrossed, remainingTime);
}

void GameManager::StartTimer() {
    timerStarted_ = true;
    if (startedAt_ < 0) startedAt_ = Time::timeAsDouble();
    InvokeRepeating(&GameManager::SecondDown, 1.0f, 1.0f);
}

float GameManager::RoundTime() const {
    return startedAt_ < 0 ? 0.0f : static_cast<float>(Time::timeAsDouble() - startedAt_);
}

void GameManager::RecordJump(const Hurdle& hurdle) {
    const Locomotion* legs = rider ? rider->GetComponent<Locomotion>() : nullptr;
    RoundSheet::TakeOff takeOff;
    bool tookOff = false;
    // Only a take-off since the last fence was entered can be for this one.
    if (legs && legs->jumpCount() > jumpsSeen_) {
        const int gear = legs->takeOffGear();
        const float speed = legs->gearSpeeds[Mathf::Clamp(gear, 0, Locomotion::kGearCount - 1)];
        // The ideal point is where the take-off cue's bar lies for that gear.
        const float ideal = TakeOffCue::WindowFor(gear, speed).middle();
        tookOff = ideal > 0 &&
                  RoundSheet::Measure(hurdle.transform(), legs->takeOffPosition(), ideal, speed, gear, takeOff);
    }
    if (legs) jumpsSeen_ = legs->jumpCount();
    sheet.Jumped(hurdle.number, RoundTime(), tookOff ? &takeOff : nullptr);
}

const RoundSheet& GameManager::FinishSheet() {
    if (!sheet.finished && isGameOver) {
        sheet.Finish(!lostRound_, endedAt_);
        BestRounds::Offer(ProgressNumber(), sheet);
    }
    return sheet;
}

void GameManager::SecondDown() {
    --remainingTime;
    ShowTallies();
    if (remainingTime < 1 || penalties > currentLevel().allowedPenalties) {
        // The waypoint runner then finds its path gone and reports the end of it, which the ended
        // ride ignores.
        if (waypoints) Object::Destroy(waypoints.get());
        SetLevelFalied();
    }
}

void GameManager::HaltHorse() {
    if (!rider) return;
    if (auto* legs = rider->GetComponent<Locomotion>()) legs->Halt();
}

bool GameManager::JudgementPending() {
    for (const Ref<GameObject>& object : currentLevel().hurdles) {
        const Hurdle* hurdle = object ? object->GetComponent<Hurdle>() : nullptr;
        if (hurdle && hurdle->entered() && !hurdle->judged()) return true;
    }
    return false;
}

int GameManager::PenaliseFencesNotJumped() {
    int missed = 0;
    for (const Ref<GameObject>& object : currentLevel().hurdles) {
        Hurdle* hurdle = object ? object->GetComponent<Hurdle>() : nullptr;
        // A hurdle judged knocked carries no component any more.
        if (!hurdle || hurdle->entered()) continue;
        ++missed;
        // Judged as knocked: nothing about it counts from now on.
        Object::Destroy(hurdle);
    }
    if (missed > 0) {
        penalties += missed;
        if (AudioManager* audio = AudioManager::Instance()) audio->PlayOhNoSound();
    }
    return missed;
}

void GameManager::SetLevelFalied() {
    if (isGameOver) return;
    isGameOver = true;
    endedAt_ = RoundTime();
    lostRound_ = true;
    HaltHorse();
    ShowTallies();
    CancelInvoke(&GameManager::SecondDown);
    GameUI::instance->levelFailUI->Show();
}

void GameManager::SetLevelComplete() {
    if (isGameOver) return;
    // The end of the path can come while the last fence is still being judged: wait for it.
    if (JudgementPending()) {
        Invoke(&GameManager::SetLevelComplete, 0.1f);
        return;
    }
    // A round that ends by the path with fences left out is no clean round: every fence not
    // jumped counts as knocked, and the allowance decides.
    PenaliseFencesNotJumped();
    ShowTallies();
    if (penalties > currentLevel().allowedPenalties) {
        SetLevelFalied();
        return;
    }
    isGameOver = true;
    completed_ = true;
    endedAt_ = RoundTime();
    HaltHorse();
    CancelInvoke(&GameManager::SecondDown);

    const int stored = Store::GetInt(StoredKeys::kLevelsPlayed, StoredKeys::kLevelsPlayedDefault);
    const int progress = ProgressNumber();
    if (stored < progress) {
        // The tenth level of chapters 1 and 2 opens the next chapter; chapter 3 is the last.
        if (ChapterNo <= 2 && LevelNo == 10) chapterUnlockedUI->SetActive(true);
        Store::SetInt(StoredKeys::kLevelsPlayed, progress);
        Store::Save();
    }

    GameUI::instance->levelCompleteUI->Show();
}
