/*
 * Keeps one manager registered in _instance and turns stored decibel levels into mixer settings.
 * Awake claims the registration or discards the newcomer, Start applies the stored levels, and
 * OnDestroy gives the claim up. A volume change goes to the store, then the mixer, then is
 * flushed.
 */
#include "shell/audio_manager.h"

#include "common/scene_names.h"
#include "common/stored_keys.h"
#include "platform/scenes.h"
#include "platform/store.h"

namespace {
constexpr const char* kVolumeParam = "volume";

// Both groups use the same parameter name, so their levels are independent only while the groups
// belong to different mixers.
void SetGroupLevel(AudioMixerGroup* group, float dB) { group->audioMixer()->SetFloat(kVolumeParam, dB); }
}  // namespace

AudioManager* AudioManager::Instance() {
    if (!_instance) {
        GameObject* loaded = Templates::Load(scene_names::kAudioManagerTemplate);
        _instance = loaded ? loaded->GetComponent<AudioManager>() : nullptr;
    }
    return _instance.get();
}

void AudioManager::Awake() {
    if (_instance && _instance.get() != this) {
        Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    Object::DontDestroyOnLoad(gameObject());
}

void AudioManager::Start() {
    // A copy that removed itself in Awake may still reach its first frame before it is gone.
    if (_instance.get() != this) return;
    SetGroupLevel(musicMixerGroup, Store::GetFloat(StoredKeys::kVolMusic, StoredKeys::kVolumeDefault));
    SetGroupLevel(sfxMixerGroup, Store::GetFloat(StoredKeys::kVolSfx, StoredKeys::kVolumeDefault));
}

void AudioManager::OnDestroy() {
    // Copies discarded by Awake are destroyed too, so only the registered manager may clear the
    // reference; otherwise a copy would unregister the survivor.
    if (_instance.get() == this) _instance.reset();
}

void AudioManager::PlayBGM(bool play) {
    if (play)
        bgmSource->Play();
    else
        bgmSource->Stop();
}

void AudioManager::SetMusicVolume(float vol) {
    Store::SetFloat(StoredKeys::kVolMusic, vol);
    SetGroupLevel(musicMixerGroup, vol);
    Store::Save();
}

void AudioManager::SetSFXVolume(float vol) {
    Store::SetFloat(StoredKeys::kVolSfx, vol);
    SetGroupLevel(sfxMixerGroup, vol);
    Store::Save();
}

void AudioManager::PlayClickSound() { sfxSource->PlayOneShot(buttonClick); }
void AudioManager::PlayOhNoSound() { sfxSource->PlayOneShot(oh_no); }
void AudioManager::PlayClapSound() { sfxSource->PlayOneShot(claps); }
