/*
 * Starts and stops the voices that the engine mixes: one main voice, which may loop, and a fixed
 * set of one-shots. Each change is made under the engine's mutex, so Render never sees a
 * half-changed voice. Clips being replaced are moved into locals declared before the lock, which
 * are therefore destroyed after it is released.
 */
#include "platform/audio.h"

#include <algorithm>
#include <utility>

AudioSource::AudioSource() {
    AudioEngine& e = AudioEngine::Get();
    std::lock_guard lock(e.mutex_);
    e.sources_.push_back(this);
}

AudioSource::~AudioSource() {
    AudioEngine& e = AudioEngine::Get();
    std::lock_guard lock(e.mutex_);
    e.sources_.erase(std::remove(e.sources_.begin(), e.sources_.end(), this), e.sources_.end());
}

void AudioSource::Play() {
    if (!clip) return;
    AudioEngine& e = AudioEngine::Get();
    std::shared_ptr<AudioClip> previous;  // freed after the lock, off the mix's path
    std::lock_guard lock(e.mutex_);
    previous = std::exchange(main_.clip, clip);
    main_.position = 0;
    main_.volumeScale = 1.0f;
    main_.active = true;
    e.AddEvent(clip->name(), false, this);
}

void AudioSource::Stop() {
    AudioEngine& e = AudioEngine::Get();
    // Room for each one-shot's clip and, in slot 0, the main voice's.
    std::array<std::shared_ptr<AudioClip>, kMaxOneShots + 1> released;
    std::lock_guard lock(e.mutex_);
    released[0] = std::move(main_.clip);
    main_ = {};
    for (int i = 0; i < kMaxOneShots; ++i) {
        released[i + 1] = std::move(oneShots_[i].clip);
        oneShots_[i] = {};
    }
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShotClip, float volumeScale) {
    if (!oneShotClip) return;
    AudioEngine& e = AudioEngine::Get();
    std::shared_ptr<AudioClip> previous;
    std::lock_guard lock(e.mutex_);
    auto slot = std::find_if(oneShots_.begin(), oneShots_.end(), [](const auto& v) { return !v.active; });
    // With no idle slot, the one-shot that has played longest is cut off. One-shots start at 0 and
    // do not loop, so the highest position is the oldest.
    if (slot == oneShots_.end())
        slot = std::max_element(oneShots_.begin(), oneShots_.end(),
                                [](const auto& a, const auto& b) { return a.position < b.position; });
    // The reference outlives the move below because the slot then owns the same clip object.
    const std::string& name = oneShotClip->name();
    previous = std::exchange(slot->clip, std::move(oneShotClip));
    slot->position = 0;
    slot->volumeScale = volumeScale > 0.0f ? volumeScale : 0.0f;
    slot->active = true;
    e.AddEvent(name, true, this);
}

bool AudioSource::isPlaying() const {
    AudioEngine& e = AudioEngine::Get();
    std::lock_guard lock(e.mutex_);
    // Stays true while the engine is paused, and does not count one-shots.
    return main_.active;
}

int AudioSource::activeOneShots() const {
    AudioEngine& e = AudioEngine::Get();
    std::lock_guard lock(e.mutex_);
    return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(), [](const auto& v) { return v.active; }));
}
