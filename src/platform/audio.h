#pragma once
// The engine's sound: clips, mixers with a "volume" parameter in decibels, sources that play a
// main voice and overlapping one-shots, the global pause, and the mix itself.
//
// Threading: game code calls everything from the main thread and never locks. The mix
// (AudioEngine::Render) may run on an audio callback thread; the engine guards its shared state
// with one mutex, and the three per-source settings that the mix reads while the game may write
// them (loop, volume, outputAudioMixerGroup) are atomics, so plain assignment stays safe.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class AudioMixer;
class AudioMixerGroup;
class AudioSource;
class AudioEngine;

// Levels at or below this are exact silence, not merely very quiet.
inline constexpr float kSilenceDecibels = -80.0f;
// The loudest level a mixer applies; higher settings are kept but play at this level.
inline constexpr float kMaxDecibels = 20.0f;

// 10^(dB/20), with everything at or below -80 dB (and NaN) giving exactly 0.
float DecibelsToGain(float dB);

// Immutable PCM, interleaved, mono or stereo, always at the engine's mix rate. Samples are kept as
// 16-bit integers (full scale 32768), half the memory of floats: a game's clips are tens of seconds
// of music and ambience, and 16 bits is what a sound card plays anyway. Values beyond [-1, 1] are
// clipped when the clip is made, as the mix would clip them.
class AudioClip {
public:
    // Samples at another rate are resampled (linearly) to the mix rate. Returns nullptr and logs an
    // error for a channel count other than 1 or 2, a rate <= 0, no samples, or a sample count that is
    // not a whole number of frames.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> interleaved,
                                                  int channels, int sampleRate);
    // WAV (PCM 8/16/24/32-bit, float 32/64-bit, plain or extensible header) and Ogg Vorbis, told apart
    // by their contents. A file that cannot be read or decoded gives nullptr and a message naming the
    // file in *error (or in the log when error is null).
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& path, std::string* error);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    std::int64_t frames() const { return frames_; }
    double lengthSeconds() const;
    static constexpr float kFullScale = 32768.0f;
    // The stored samples; sample(i) is samples()[i] / kFullScale.
    std::span<const std::int16_t> samples() const { return samples_; }
    float sample(std::size_t i) const { return static_cast<float>(samples_[i]) / kFullScale; }

private:
    AudioClip(std::string name, const std::vector<float>& interleaved, int channels);  // already at mix rate

    std::string name_;
    std::vector<std::int16_t> samples_;
    int channels_;
    std::int64_t frames_;
};

// Named mixer groups share the level of the mixer that owns them.
class AudioMixerGroup {
public:
    AudioMixer* audioMixer() const { return mixer_; }
    const std::string& name() const { return name_; }

private:
    friend class AudioMixer;
    AudioMixerGroup(AudioMixer* mixer, std::string name) : mixer_(mixer), name_(std::move(name)) {}
    AudioMixer* mixer_;
    std::string name_;
};

// A mixer exposes named float parameters in decibels; "volume" (0 dB by default) sets the level of
// everything routed through its groups. A destroyed mixer's sources fall back to the direct output.
class AudioMixer {
public:
    explicit AudioMixer(std::string name);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    const std::string& name() const { return name_; }
    // The first group added is the mixer's master group. Group addresses stay valid for the mixer's life.
    AudioMixerGroup* AddGroup(std::string name);
    AudioMixerGroup* masterGroup() const { return groups_.empty() ? nullptr : groups_.front().get(); }
    AudioMixerGroup* FindGroup(std::string_view name) const;

    // False for a parameter the mixer does not expose. Any float is stored as given.
    bool SetFloat(std::string_view param, float dB);
    bool GetFloat(std::string_view param, float& out) const;

private:
    friend class AudioEngine;
    struct Param {
        std::string name;
        float value;
    };
    std::string name_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<Param> params_;  // guarded by the engine's mutex
    float gain_ = 1.0f;          // guarded by the engine's mutex; read by the mix
};

namespace audio_detail {
struct Voice {
    std::shared_ptr<AudioClip> clip;  // released on the main thread only, never by the mix
    std::int64_t position = 0;
    float volumeScale = 1.0f;
    bool active = false;
};
}  // namespace audio_detail

// Something in the scene that plays sound. The game's scene code creates and owns sources; a
// source sounds only while it lives.
class AudioSource {
public:
    // One-shots beyond this many at once replace the one that has played longest.
    static constexpr int kMaxOneShots = 8;

    AudioSource();
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    std::shared_ptr<AudioClip> clip;  // taken when Play is called
    std::atomic<bool> loop{false};
    std::atomic<float> volume{1.0f};  // 0..1, applied live to the main voice and the one-shots
    std::atomic<AudioMixerGroup*> outputAudioMixerGroup{nullptr};  // null: straight to the output

    // Plays `clip` from its start, restarting it if it already plays. Does nothing without a clip.
    void Play();
    // Stops the main voice and every one-shot of this source.
    void Stop();
    // Plays `oneShotClip` once, mixed with whatever this source already plays; it never touches the
    // main voice. volumeScale multiplies the source's volume.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShotClip, float volumeScale = 1.0f);

    bool isPlaying() const;  // the main voice; true while held by the global pause
    int activeOneShots() const;

private:
    friend class AudioEngine;
    friend class AudioMixer;
    audio_detail::Voice main_;
    std::array<audio_detail::Voice, kMaxOneShots> oneShots_;
};

// What was started, for tests and the headless backend. `source` is for comparison only.
struct PlayEvent {
    std::string clip;
    bool oneShot = false;
    const AudioSource* source = nullptr;
};

// Process-wide: the registry of live sources and mixers, the global pause and the mix.
class AudioEngine {
public:
    static constexpr int kSampleRate = 48000;
    // The oldest events are dropped beyond this many, so long runs stay bounded.
    static constexpr std::size_t kMaxEvents = 4096;

    static AudioEngine& Get();

    // Silences everything at the next mixed frame; while paused no voice moves, so resuming
    // continues exactly where each voice was. Voices started while paused wait at their start.
    void SetPaused(bool paused);
    bool paused() const;

    // Mixes every live source into `frames` stereo frames (overwriting the buffer) and moves the
    // voices on. Output is clamped to [-1, 1]. Allocation-free; safe to call from an audio thread.
    void Render(float* interleavedStereo, int frames);
    // Moves the voices on by `seconds` without producing sound, for runs without a sound card: the
    // headless driver calls it once a frame, in place of Render. Fractions of a frame carry over.
    void Advance(double seconds);

    int sampleRate() const { return kSampleRate; }

    std::vector<PlayEvent> events() const;
    void ClearEvents();
    int sourceCount() const;
    AudioMixer* FindMixer(std::string_view name) const;

    // Lifts the pause, stops every live source's voices and clears the events.
    void ResetForTests();

private:
    friend class AudioSource;
    friend class AudioMixer;
    AudioEngine() = default;

    void AddEvent(const std::string& clipName, bool oneShot, const AudioSource* source);
    void AdvanceFramesLocked(std::int64_t frames);
    float RouteGainLocked(const AudioSource& source) const;

    mutable std::mutex mutex_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioMixer*> mixers_;
    // A ring of kMaxEvents once full, its oldest event at eventsHead_: recording one allocates
    // nothing and moves nothing, which a ride's frames rely on.
    std::vector<PlayEvent> events_;
    std::size_t eventsHead_ = 0;
    bool paused_ = false;
    double advanceRemainder_ = 0.0;  // main thread only
};

// Built-in sounds, generated deterministically: the same clip on every call.
enum class SynthKind {
    Music,     // a gentle 16 s loop of chords, bass and melody that wraps without a seam
    Applause,  // about 2 s of claps
    Dismay,    // a descending "oh no", about 1 s
    Click,     // a 50 ms button click
    Hoofbeat,  // one hoof on turf, about 90 ms
    MeadowAmbience,  // an 8 s loop of breeze and distant birds
    ArenaAmbience,   // an 8 s loop of a murmuring crowd
    WinSting,   // a rising fanfare, about 1.3 s
    LoseSting,  // a falling phrase, about 1.3 s
};
std::shared_ptr<AudioClip> SynthesizeClip(SynthKind kind);
// Begins synthesising every kind on a worker thread, so that the clips are ready by the time the
// first scene asks for them instead of holding up its first frame (a third of a second on a slow
// phone). SynthesizeClip then hands over the clip made ahead, waiting for it if it is not done
// yet, once for each kind; later calls synthesise afresh. Safe to call more than once.
void PrepareClipsAhead();
