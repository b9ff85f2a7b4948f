/*
 * Mixes the registered sources into interleaved stereo floats and keeps a bounded log of recent
 * plays. Render moves voices on while producing sound; Advance moves them by elapsed time without
 * any, and both do nothing to the voices while paused. The voices, the lists of sources and
 * mixers, the log and the pause flag are shared under mutex_. The helpers ending in Locked, and
 * AddEvent, do not take it and expect the caller to hold it.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

namespace {

// Adds up to `frames` frames of `voice` into `out` and moves it on; a voice that reaches the end
// of a clip it does not loop goes quiet. Its clip is kept (the mix never frees memory).
void MixVoice(audio_detail::Voice& voice, float gain, bool loop, float* out, int frames) {
    if (!voice.active) return;
    const AudioClip& clip = *voice.clip;
    const std::int64_t length = clip.frames();
    const std::int16_t* src = clip.samples().data();
    // Samples are stored scaled by kFullScale, so dividing the gain once here saves a division per
    // sample.
    gain /= AudioClip::kFullScale;
    const bool stereo = clip.channels() == 2;
    int done = 0;
    while (done < frames) {
        // Each pass stops at the end of the clip or of the buffer, whichever is nearer. A looping
        // 300-frame clip at position 200, asked for 512 frames, takes 100, 300 and 112, and ends
        // at position 112. An active voice must have position < length, or the loop would make no
        // progress.
        const int take = static_cast<int>(std::min<std::int64_t>(length - voice.position, frames - done));
        // A silent voice skips the adding but still moves on, so it is in the right place when its
        // volume comes back.
        if (gain != 0.0f) {
            float* dst = out + 2 * done;
            if (stereo) {
                const std::int16_t* s = src + 2 * voice.position;
                for (int i = 0; i < 2 * take; ++i) dst[i] += gain * static_cast<float>(s[i]);
            } else {
                const std::int16_t* s = src + voice.position;
                for (int i = 0; i < take; ++i) {
                    const float v = gain * static_cast<float>(s[i]);
                    dst[2 * i] += v;
                    dst[2 * i + 1] += v;
                }
            }
        }
        voice.position += take;
        done += take;
        if (voice.position >= length) {
            if (!loop) {
                voice.active = false;
                return;
            }
            voice.position = 0;
        }
    }
}

void SkipVoice(audio_detail::Voice& voice, bool loop, std::int64_t frames) {
    if (!voice.active) return;
    const std::int64_t length = voice.clip->frames();
    if (loop) {
        // Lands where MixVoice would: (200 + 512) % 300 = 112.
        voice.position = (voice.position + frames) % length;
    } else if ((voice.position += frames) >= length) {
        voice.active = false;
    }
}

float Volume01(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }  // NaN reads as 0

}  // namespace

// Sources and mixers call this in their constructors, so the engine is complete before they are
// and, for static objects, is destroyed after them.
AudioEngine& AudioEngine::Get() {
    static AudioEngine engine;
    return engine;
}

void AudioEngine::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

bool AudioEngine::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

// The mutex must be held, because SetFloat changes gain_ and the mixer's destructor clears routes
// under it. A source with no group plays at gain 1.
float AudioEngine::RouteGainLocked(const AudioSource& source) const {
    const AudioMixerGroup* group = source.outputAudioMixerGroup.load(std::memory_order_acquire);
    return group ? group->audioMixer()->gain_ : 1.0f;
}

void AudioEngine::Render(float* out, int frames) {
    if (!out || frames <= 0) return;
    // Cleared before the pause test, so a paused engine delivers silence and not the buffer's old
    // contents.
    std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);
    std::lock_guard lock(mutex_);
    if (paused_) return;
    for (AudioSource* s : sources_) {
        const float gain = Volume01(s->volume.load(std::memory_order_relaxed)) * RouteGainLocked(*s);
        MixVoice(s->main_, gain, s->loop.load(std::memory_order_relaxed), out, frames);
        for (audio_detail::Voice& v : s->oneShots_) MixVoice(v, gain * v.volumeScale, false, out, frames);
    }
    // Limits the finished sum, not the single voices: 0.7 and 0.6 add up to 1.3 and come out as
    // 1.0.
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioEngine::AdvanceFramesLocked(std::int64_t frames) {
    for (AudioSource* s : sources_) {
        SkipVoice(s->main_, s->loop.load(std::memory_order_relaxed), frames);
        for (audio_detail::Voice& v : s->oneShots_) SkipVoice(v, false, frames);
    }
}

void AudioEngine::Advance(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    std::lock_guard lock(mutex_);
    if (paused_) return;
    // Carries the fraction of a frame between calls so that short steps do not lose time. Three
    // steps of 800.4 frames move 800, 800 and 801, leaving about 0.2.
    const double total = seconds * kSampleRate + advanceRemainder_;
    const double whole = std::floor(total);
    advanceRemainder_ = total - whole;
    if (whole >= 1.0) AdvanceFramesLocked(static_cast<std::int64_t>(whole));
}

// Fills up to kMaxEvents, then overwrites the oldest entry as a ring. With room for four, the
// fifth event replaces slot 0 and moves the head to 1.
void AudioEngine::AddEvent(const std::string& clipName, bool oneShot, const AudioSource* source) {
    if (events_.capacity() < kMaxEvents) events_.reserve(kMaxEvents);
    if (events_.size() < kMaxEvents) {
        events_.push_back({clipName, oneShot, source});
        return;
    }
    PlayEvent& oldest = events_[eventsHead_];
    oldest.clip.assign(clipName);  // a name as short as a clip's stays in the string's own buffer
    oldest.oneShot = oneShot;
    oldest.source = source;
    eventsHead_ = (eventsHead_ + 1) % kMaxEvents;
}

std::vector<PlayEvent> AudioEngine::events() const {
    std::lock_guard lock(mutex_);
    std::vector<PlayEvent> out;
    out.reserve(events_.size());
    // The head is the oldest entry, so the two inserts restore play order. Until the log is full
    // the head is 0 and the second one adds nothing.
    const auto head = events_.begin() + static_cast<std::ptrdiff_t>(eventsHead_);
    out.insert(out.end(), head, events_.end());
    out.insert(out.end(), events_.begin(), head);
    return out;
}

void AudioEngine::ClearEvents() {
    std::lock_guard lock(mutex_);
    events_.clear();
    eventsHead_ = 0;
}

int AudioEngine::sourceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(sources_.size());
}

AudioMixer* AudioEngine::FindMixer(std::string_view name) const {
    std::lock_guard lock(mutex_);
    for (AudioMixer* m : mixers_)
        if (m->name() == name) return m;
    return nullptr;
}

void AudioEngine::ResetForTests() {
    std::lock_guard lock(mutex_);
    paused_ = false;
    advanceRemainder_ = 0.0;
    events_.clear();
    eventsHead_ = 0;
    for (AudioSource* s : sources_) {
        s->main_ = {};
        for (audio_detail::Voice& v : s->oneShots_) v = {};
    }
}
