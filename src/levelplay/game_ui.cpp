/*
 * Puts the ride's tallies, gear and prompt on the display and carries out its buttons. The tallies
 * arrive through UpdateInfo, while Update polls the ridden horse's gear every frame. Pausing runs
 * in two stages: sound and panels change at once, and a delayed call then freezes time. Resuming
 * undoes both and cancels a freeze still pending, with startHidden carrying the start button's
 * state between the two.
 */
#include "levelplay/game_ui.h"

#include "common/scene_names.h"
#include "levelplay/game_manager.h"
#include "levelplay/level_complete_ui.h"
#include "levelplay/level_fail_ui.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/horse.h"
#include "platform/ui_text.h"
#include "progression/home_camera.h"
#include "shell/scene_loader.h"

namespace {
std::string TwoDigits(int v) { return (v <= 9 ? "0" : "") + std::to_string(v); }
}  // namespace

// 125 seconds give "02:05", and 600 give "010:00".
std::string GameUI::TimeText(int seconds) {
    return "0" + std::to_string(seconds / 60) + ":" + TwoDigits(seconds % 60);
}

// A gear outside 0 to 4 is shown as its number, which also keeps the index inside the table.
std::string GameUI::GearText(int gear) {
    static const char* const kNames[] = {"Halt", "Walk", "Trot", "Canter", "Gallop"};
    return gear >= 0 && gear <= 4 ? kNames[gear] : std::to_string(gear);
}

void GameUI::Awake() { instance = this; }

void GameUI::Update() {
    GameManager* game = GameManager::instance;
    const Locomotion* legs = game && game->rider ? game->rider->GetComponent<Locomotion>() : nullptr;
    if (!legs) return;
    const int gear = legs->currentSpeedIndex();
    if (gearLabel && gear != shownGear) gearLabel->text = GearText(gear);
    // shownGear is -1 until the first reading, so that reading fills the label without counting as
    // a gear change. The test has to come before shownGear takes the new value.
    if (shownGear >= 0 && gear != shownGear) goneOn = true;
    shownGear = gear;
    if (promptLabel) {
        // An inactive start button means the ride has started, unless the pause hid it;
        // startHidden tells the two apart.
        const bool started = startButton && !startButton->activeSelf() && !startHidden;
        const bool show = started && !goneOn && !game->isGameOver;
        if (promptLabel->gameObject()->activeSelf() != show) promptLabel->gameObject()->SetActive(show);
    }
}

void GameUI::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GameUI::UpdateInfo(int cash, int penalties, int hurdles, int time) {
    // Needs GameManager::instance, which the manager's Start sets before its first call here.
    Level& level = GameManager::instance->currentLevel();
    cashLabel->text = std::to_string(cash);
    penaltiesLabel->text = std::to_string(penalties) + "/" + std::to_string(level.allowedPenalties);
    hurdlesLabel->text = std::to_string(hurdles) + "/" + std::to_string(level.hurdles.size());
    timeLabel->text = TimeText(time);
}

void GameUI::ShowLevelCompleteUI() { levelCompleteUI->Show(); }

void GameUI::ShowLevelFailedUI() { levelFailUI->Show(); }

void GameUI::Home() { SceneLoader::LoadScene(scene_names::kHome); }

void GameUI::Next() {
    // The home scene then opens on the level panel, where the newly opened level is selected.
    HomeCamera::selectLevel = true;
    SceneLoader::LoadScene(scene_names::kHome);
}

void GameUI::Restart() { SceneLoader::LoadScene(SceneLoader::CurrentSceneName()); }

void GameUI::PauseGame() {
    // Over a result panel a pause panel would only lie on top of it.
    if (GameManager::instance && GameManager::instance->isGameOver) return;
    AudioEngine::Get().SetPaused(true);
    pauseUI->SetActive(true);
    // Only a button still showing is hidden and remembered, so resuming a ride under way does not
    // bring it back.
    if (startButton && startButton->activeSelf()) {
        startButton->SetActive(false);
        startHidden = true;
    }
    // Scaled time, so the freeze comes while the game still runs.
    Invoke(&GameUI::FreezeTime, 0.5f);
}

void GameUI::FreezeTime() { Time::SetTimeScale(0.0f); }

void GameUI::ResumeGame() {
    // A quick resume must not be followed by a freeze with the pause panel gone.
    CancelInvoke(&GameUI::FreezeTime);
    AudioEngine::Get().SetPaused(false);
    Time::SetTimeScale(1.0f);
    pauseUI->SetActive(false);
    if (startHidden && startButton) startButton->SetActive(true);
    startHidden = false;
}
