#pragma once
// The game's one owner of sound output: the music source, the effects source, the three effect
// clips and the two mixer groups. The first audio manager to exist survives every scene change;
// copies in scenes loaded later remove themselves as they are created.
#include <memory>

#include "platform/audio.h"
#include "platform/objects.h"

class AudioManager : public Component {
public:
    std::shared_ptr<AudioSource> bgmSource;
    std::shared_ptr<AudioSource> sfxSource;
    std::shared_ptr<AudioClip> buttonClick;
    std::shared_ptr<AudioClip> oh_no;
    std::shared_ptr<AudioClip> claps;
    AudioMixerGroup* musicMixerGroup = nullptr;
    AudioMixerGroup* sfxMixerGroup = nullptr;

    // The single instance. When none lives, the "AudioManager" template is loaded (not placed in the
    // scene, so it runs no lifecycle step) and its component becomes the instance.
    static AudioManager* Instance();

    void PlayBGM(bool play);
    // Both store the level (dB), set the mixer's "volume" and flush the store before returning.
    void SetMusicVolume(float vol);
    void SetSFXVolume(float vol);
    void PlayClickSound();
    void PlayOhNoSound();
    void PlayClapSound();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void ResetStatics() { _instance.reset(); }

private:
    static inline Ref<AudioManager> _instance;
};
