/*
 * Polls the ridden horse and the result panels each frame and plays sounds when something changed
 * since the last one. Start routes both sources and begins the ambience; Update compares the gait
 * phase and the airborne flag with those it kept, then watches for the result. The hooves source
 * carries both the footfalls and the sting.
 */
#include "levelplay/ride_sounds.h"

#include <cmath>

#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "levelplay/level_complete_ui.h"
#include "levelplay/level_fail_ui.h"
#include "platform/horse.h"
#include "shell/audio_manager.h"

int RideSounds::BeatsPerStride(int gear) {
    static constexpr int kBeats[] = {0, 4, 2, 3, 4};
    // Standing, and any gear outside 0 to 4, gives no beats.
    return gear >= 0 && gear <= 4 ? kBeats[gear] : 0;
}

void RideSounds::Start() {
    AudioManager* audio = AudioManager::Instance();
    AudioMixerGroup* group = audio ? audio->sfxMixerGroup : nullptr;
    hooves->outputAudioMixerGroup = group;
    ambience->outputAudioMixerGroup = group;
    ambience->clip = GameManager::ChapterNo == 2 ? arenaAmbience : meadowAmbience;
    ambience->loop = true;
    ambience->volume = ambienceVolume;
    ambience->Play();
}

void RideSounds::Update() {
    GameManager* game = GameManager::instance;
    if (!legs && game && game->rider) legs = game->rider->GetComponent<Locomotion>();
    if (const Locomotion* l = legs.get(); l && hoofbeat) {
        const float phase = l->gaitPhase();
        const int beats = BeatsPerStride(l->currentSpeedIndex());
        if (l->isAirborne()) {
            // Remembered so that the first frame back on the ground plays the landing thud in
            // place of a footfall.
            wasAirborne = true;
        } else if (wasAirborne) {
            wasAirborne = false;
            hooves->PlayOneShot(hoofbeat, 1.0f);
        } else if (beats > 0 && l->speed() > 0.3f) {
            // A footfall each time the gait passes a beat.
            const float before = std::floor(lastPhase * static_cast<float>(beats));
            float after = std::floor(phase * static_cast<float>(beats));
            // The phase has wrapped into a new stride. At two beats, 0.9 to 0.1 gives 1 before and
            // 0 + 2 after, so the beat is heard.
            if (phase < lastPhase) after += static_cast<float>(beats);
            if (after > before) hooves->PlayOneShot(hoofbeat, 0.45f + 0.12f * static_cast<float>(l->currentSpeedIndex()));
        }
        // Kept up in the air and at a stand too, so that no stale phase sets off a beat later.
        lastPhase = phase;
    }
    if (!stingPlayed && GameUI::instance) {
        const GameUI& ui = *GameUI::instance;
        const bool won = ui.levelCompleteUI && ui.levelCompleteUI->gameObject()->activeSelf();
        const bool lost = ui.levelFailUI && ui.levelFailUI->gameObject()->activeSelf();
        if (won || lost) {
            // Set once for good: a panel hidden and shown again stays silent.
            stingPlayed = true;
            ambience->Stop();
            if (const auto& sting = won ? winSting : loseSting) hooves->PlayOneShot(sting, 1.0f);
        }
    }
}
