/*
 * Holds a mixer's decibel parameters and turns the volume into the linear gain that Render applies
 * to every source routed to one of its groups. A mixer registers with the engine for its lifetime,
 * and the engine's mutex also guards its parameters. The list of groups is not under that lock.
 */
#include "platform/audio.h"

#include <algorithm>

namespace {
constexpr std::string_view kVolume = "volume";
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)), params_{{std::string(kVolume), 0.0f}} {
    AudioEngine& e = AudioEngine::Get();
    std::lock_guard lock(e.mutex_);
    e.mixers_.push_back(this);
}

AudioMixer::~AudioMixer() {
    AudioEngine& e = AudioEngine::Get();
    std::lock_guard lock(e.mutex_);
    e.mixers_.erase(std::remove(e.mixers_.begin(), e.mixers_.end(), this), e.mixers_.end());
    // Sources may outlive the mixer; leaving them pointing at its groups would have the mix read freed memory.
    for (AudioSource* s : e.sources_) {
        AudioMixerGroup* g = s->outputAudioMixerGroup.load();
        // Clears the route only if it still holds the group just read, so a route stored by
        // another thread in between is kept.
        if (g && g->audioMixer() == this) s->outputAudioMixerGroup.compare_exchange_strong(g, nullptr);
    }
}

AudioMixerGroup* AudioMixer::AddGroup(std::string name) {
    // Each group has its own allocation, so pointers handed out earlier stay valid when the vector
    // grows.
    groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(this, std::move(name))));
    return groups_.back().get();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : groups_)
        if (g->name() == name) return g.get();
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view param, float dB) {
    AudioEngine& e = AudioEngine::Get();
    std::lock_guard lock(e.mutex_);
    for (Param& p : params_) {
        if (p.name != param) continue;
        // The value is kept as given, so GetFloat returns it even where DecibelsToGain limits the
        // gain.
        p.value = dB;
        if (param == kVolume) gain_ = DecibelsToGain(dB);
        return true;
    }
    return false;
}

bool AudioMixer::GetFloat(std::string_view param, float& out) const {
    AudioEngine& e = AudioEngine::Get();
    std::lock_guard lock(e.mutex_);
    for (const Param& p : params_) {
        if (p.name != param) continue;
        out = p.value;
        return true;
    }
    return false;
}
