/*
 * Connects the panel's toggles to the store, the mixer levels and the graphics quality. Start goes
 * from store to toggles, and the Toggle methods go the other way, each writing its choice and
 * flushing it. The steering and quality handlers also depend on _controlsToggle or _activeToggle
 * having been set before they are called.
 */
#include "shell/settings.h"

#include <charconv>
#include <string>
#include <string_view>

#include "common/stored_keys.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/ui_toggle.h"
#include "common/stored_keys.h"
#include "shell/audio_manager.h"

namespace {
// Levels are in decibels: 0 leaves the sound unchanged, while -80 cuts its amplitude to a
// ten-thousandth.
constexpr float kOn = 0.0f;
constexpr float kOff = -80.0f;

// Leaves a margin below full level: 0 reads as on, while -1 and -80 both read as off.
bool LevelIsOn(float dB) { return dB > -1.0f; }

bool EndsWith(std::string_view s, std::string_view end) {
    // The size test must come first: with a shorter name the unsigned subtraction would wrap and
    // substr would throw.
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}
}  // namespace

void Settings::SetMusicVolume(float vol) { AudioManager::Instance()->SetMusicVolume(vol); }
void Settings::SetSFXVolume(float vol) { AudioManager::Instance()->SetSFXVolume(vol); }

void Settings::ToggleMusic(bool isOn) {
    const float vol = isOn ? kOn : kOff;
    Store::SetFloat(StoredKeys::kVolMusic, vol);
    AudioManager::Instance()->SetMusicVolume(vol);
    Store::Save();
}

void Settings::ToggleSFX(bool isOn) {
    const float vol = isOn ? kOn : kOff;
    Store::SetFloat(StoredKeys::kVolSfx, vol);
    AudioManager::Instance()->SetSFXVolume(vol);
    Store::Save();
}

void Settings::ToggleControls(bool isOn) {
    // Only the toggle switched on acts; the one its group switches off says nothing.
    if (!isOn) return;
    // Both flags go before one is written, so at most one remains after a change. The slider
    // writes neither, and that absence is how it is stored.
    Store::DeleteKey(StoredKeys::kUseAccelerometer);
    Store::DeleteKey(StoredKeys::kUseButtons);
    const std::string& name = _controlsToggle->gameObject()->name();
    if (EndsWith(name, "tilt"))
        Store::SetInt(StoredKeys::kUseAccelerometer, StoredKeys::kPresenceValue);
    else if (EndsWith(name, "buttons"))
        Store::SetInt(StoredKeys::kUseButtons, StoredKeys::kPresenceValue);
    Store::Save();
}

void Settings::ToggleQuality(bool isOn) {
    if (!isOn) return;
    const std::string& tag = _activeToggle->gameObject()->tag();
    int index = 0;
    const auto [end, ec] = std::from_chars(tag.data(), tag.data() + tag.size(), index);
    // The whole tag must be a number: "2" gives 2, while "2x" stops early and an empty tag fails
    // to parse. Either way nothing is applied or stored.
    if (ec != std::errc() || end != tag.data() + tag.size()) {
        // Tags are fixed when the scene is built; a bad one is the scene's fault, not the player's.
        Log::Error("ERROR: quality toggle '" + _activeToggle->gameObject()->name() + "' has the tag '" + tag +
                   "', not a level number");
        return;
    }
    Log::Error("Quality: " + std::to_string(index));
    QualitySettings::SetQualityLevel(index, true);
    Store::SetInt(StoredKeys::kQualityLevel, index);
    Store::Save();
}

void Settings::ToggleSteeringHelp(bool isOn) {
    // Off is stored as 0 rather than by deleting the key, because a missing key makes Start fall
    // back to the default.
    Store::SetInt(StoredKeys::kSteeringHelp, isOn ? 1 : 0);
    Store::Save();
}

void Settings::ToggleCoursePlan(bool isOn) {
    Store::SetInt(StoredKeys::kCoursePlan, isOn ? 1 : 0);
    Store::Save();
}

void Settings::ToggleGhost(bool isOn) {
    Store::SetInt(StoredKeys::kGhost, isOn ? 1 : 0);
    Store::Save();
}

void Settings::Start() {
    // Tilt is the steering of a player who has not seen the tutorial yet.
    if (!Store::HasKey(StoredKeys::kTutorial)) {
        Store::SetInt(StoredKeys::kUseAccelerometer, StoredKeys::kPresenceValue);
        Store::Save();
    }
    const int quality = Store::GetInt(StoredKeys::kQualityLevel, StoredKeys::kQualityLevelDefault);
    if (quality != QualitySettings::GetQualityLevel()) QualitySettings::SetQualityLevel(quality, true);
    if (lowToggle) {
        // Level 0 shows low, 1 shows medium, and any other value shows high.
        Toggle* shown = quality == 0 ? lowToggle.get() : quality == 1 ? mediumToggle.get() : highToggle.get();
        // Set silently so that ToggleQuality does not run: it reads _activeToggle, which this
        // method has not set.
        shown->SetIsOnWithoutNotify(true);
    }
    // From here on with notification: a toggle that changes runs its handler as a player's change would.
    musicSlider->SetIsOn(LevelIsOn(Store::GetFloat(StoredKeys::kVolMusic, StoredKeys::kVolumeDefault)));
    sfxSlider->SetIsOn(LevelIsOn(Store::GetFloat(StoredKeys::kVolSfx, StoredKeys::kVolumeDefault)));
    if (tiltToggle) tiltToggle->SetIsOn(Store::HasKey(StoredKeys::kUseAccelerometer));
    if (buttonsToggle) buttonsToggle->SetIsOn(Store::HasKey(StoredKeys::kUseButtons));
    // The slider has no flag of its own, so it is on exactly when the other two are off; they must
    // be set first.
    if (sliderToggle) sliderToggle->SetIsOn(!tiltToggle->isOn() && !buttonsToggle->isOn());
    if (steeringHelpToggle)
        steeringHelpToggle->SetIsOn(Store::GetInt(StoredKeys::kSteeringHelp, StoredKeys::kOnDefault) != 0);
    if (coursePlanToggle) coursePlanToggle->SetIsOn(Store::GetInt(StoredKeys::kCoursePlan, StoredKeys::kOnDefault) != 0);
    if (ghostToggle) ghostToggle->SetIsOn(Store::GetInt(StoredKeys::kGhost, StoredKeys::kOnDefault) != 0);
    gameObject()->SetActive(false);
}
