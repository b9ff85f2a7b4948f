#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio.h"

namespace {

constexpr double kRate = AudioEngine::kSampleRate;
constexpr double kTwoPi = 6.283185307179586;

// Fixed seeds keep every clip identical from run to run.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    float Next() {  // -1..1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ / 2147483648.0 - 1.0);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

private:
    std::uint32_t state_;
};

double MidiToHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Interleaved stereo buffer whose writes wrap around its end, so a clip meant to loop carries the
// tails of its last notes into its first frames instead of cutting them off.
struct StereoBuffer {
    explicit StereoBuffer(double seconds) : frames(static_cast<std::int64_t>(seconds * kRate)), data(2 * frames, 0.0f) {}
    void Add(std::int64_t frame, float left, float right) {
        const std::int64_t f = ((frame % frames) + frames) % frames;
        data[2 * f] += left;
        data[2 * f + 1] += right;
    }
    std::int64_t frames;
    std::vector<float> data;
};

void Normalize(std::vector<float>& samples, float peak) {
    float max = 0.0f;
    for (float s : samples) max = std::max(max, std::abs(s));
    if (max <= 0.0f) return;
    const float k = peak / max;
    for (float& s : samples) s *= k;
}

enum class Timbre { Pad, Bass, Bell };

// A sine that advances by rotating a unit vector: far cheaper than std::sin per sample, and in
// double precision it stays on pitch and on the circle for the length of any note here.
class Partial {
public:
    explicit Partial(double hz) : stepCos_(std::cos(kTwoPi * hz / kRate)), stepSin_(std::sin(kTwoPi * hz / kRate)) {}
    double Next() {
        const double value = sin_;
        const double c = cos_ * stepCos_ - sin_ * stepSin_;
        sin_ = sin_ * stepCos_ + cos_ * stepSin_;
        cos_ = c;
        return value;
    }

private:
    double stepCos_, stepSin_;
    double cos_ = 1.0, sin_ = 0.0;
};

// One note: a few partials, each with its own decay, under an envelope that suits the instrument.
void AddNote(StereoBuffer& buf, double startSec, double durSec, int midi, float amp, float pan, Timbre timbre) {
    struct Shape {
        double ratio, level, decay;  // decay 0: sustained
    };
    static constexpr Shape kPad[] = {{1.0, 0.55, 0}, {1.003, 0.27, 0}, {2.0, 0.14, 0}, {3.0, 0.045, 0}};
    static constexpr Shape kBass[] = {{1.0, 1.0, 0}, {2.0, 0.3, 0.15}};
    static constexpr Shape kBell[] = {{1.0, 1.0, 0}, {2.0, 0.35, 0.25}, {3.0, 0.12, 0.1}, {4.01, 0.05, 0.05}};
    const Shape* shapes = timbre == Timbre::Pad ? kPad : timbre == Timbre::Bass ? kBass : kBell;
    const int count = timbre == Timbre::Bass ? 2 : 4;

    const double hz = MidiToHz(midi);
    const double release = timbre == Timbre::Pad ? 0.7 : timbre == Timbre::Bass ? 0.12 : 0.35;
    const double attack = timbre == Timbre::Pad ? 0.35 : timbre == Timbre::Bass ? 0.01 : 0.006;
    const double body = timbre == Timbre::Pad ? 0.0 : timbre == Timbre::Bass ? 0.9 : 0.6;
    const std::int64_t start = static_cast<std::int64_t>(startSec * kRate);
    const std::int64_t total = static_cast<std::int64_t>((durSec + release) * kRate);
    const float left = amp * std::sqrt(0.5f * (1.0f - pan));
    const float right = amp * std::sqrt(0.5f * (1.0f + pan));

    Partial partials[4] = {Partial(hz * shapes[0].ratio), Partial(hz * (count > 1 ? shapes[1].ratio : 1)),
                           Partial(hz * (count > 2 ? shapes[2].ratio : 1)), Partial(hz * (count > 3 ? shapes[3].ratio : 1))};
    // Per-sample decay factors, so the loop multiplies instead of calling exp.
    double level[4], fall[4];
    for (int k = 0; k < count; ++k) {
        level[k] = shapes[k].level;
        fall[k] = shapes[k].decay > 0 ? std::exp(-1.0 / (shapes[k].decay * kRate)) : 1.0;
    }
    const double bodyFall = body > 0 ? std::exp(-1.0 / (body * kRate)) : 1.0;
    const double releaseFall = std::exp(-5.0 / (release * kRate));
    double env = 1.0;
    // The buffer's frame, wrapped round its end as Add would, stepped along instead of divided.
    std::int64_t f = ((start % buf.frames) + buf.frames) % buf.frames;
    for (std::int64_t i = 0; i < total; ++i) {
        const double t = i / kRate;
        double tone = 0.0;
        for (int k = 0; k < count; ++k) {
            tone += level[k] * partials[k].Next();
            level[k] *= fall[k];
        }
        env *= t > durSec ? bodyFall * releaseFall : bodyFall;
        const float v = static_cast<float>(std::min(1.0, t / attack) * env * tone);
        buf.data[2 * f] += v * left;
        buf.data[2 * f + 1] += v * right;
        if (++f == buf.frames) f = 0;
    }
}

std::shared_ptr<AudioClip> Music() {
    constexpr double kBeat = 0.5;  // 120 beats a minute, four beats a bar, eight bars: 16 s
    struct Chord {
        int notes[3];
        int root;
    };
    const Chord chords[8] = {
        {{60, 64, 67}, 48},  // C
        {{57, 60, 64}, 45},  // Am
        {{57, 60, 65}, 41},  // F
        {{55, 59, 62}, 43},  // G
        {{60, 64, 67}, 48},  // C
        {{57, 60, 64}, 45},  // Am
        {{57, 62, 65}, 50},  // Dm
        {{55, 59, 62}, 43},  // G, leading back to the opening C
    };
    struct Note {
        double beat;
        double length;
        int midi;
    };
    const Note melody[] = {
        {0, 1, 76},    {1, 0.5, 74},  {1.5, 0.5, 72}, {2, 1.5, 67},  {3.5, 0.5, 69},                 // C
        {4, 1, 72},    {5, 0.5, 71},  {5.5, 0.5, 69}, {6, 2, 64},                                    // Am
        {8, 1, 65},    {9, 0.5, 69},  {9.5, 0.5, 72}, {10, 1, 77},   {11, 1, 76},                    // F
        {12, 1.5, 74}, {13.5, 0.5, 71}, {14, 2, 67},                                                 // G
        {16, 0.5, 67}, {16.5, 0.5, 72}, {17, 1, 76},  {18, 1, 79},   {19, 1, 76},                    // C
        {20, 1, 72},   {21, 0.5, 76}, {21.5, 0.5, 74}, {22, 2, 69},                                  // Am
        {24, 1, 69},   {25, 0.5, 72}, {25.5, 0.5, 74}, {26, 1, 77},  {27, 1, 74},                    // Dm
        {28, 1.5, 74}, {29.5, 0.5, 72}, {30, 1, 71},  {31, 1, 74},                                   // G
    };

    StereoBuffer buf(32 * kBeat);
    for (int bar = 0; bar < 8; ++bar) {
        const double t0 = bar * 4 * kBeat;
        const Chord& c = chords[bar];
        for (int k = 0; k < 3; ++k) AddNote(buf, t0, 4 * kBeat, c.notes[k], 0.09f, -0.4f + 0.4f * k, Timbre::Pad);
        AddNote(buf, t0, 2 * kBeat, c.root, 0.28f, 0.0f, Timbre::Bass);
        AddNote(buf, t0 + 2 * kBeat, kBeat, c.root + 7, 0.22f, 0.0f, Timbre::Bass);
        AddNote(buf, t0 + 3 * kBeat, kBeat, c.root, 0.22f, 0.0f, Timbre::Bass);
    }
    for (const Note& n : melody) AddNote(buf, n.beat * kBeat, n.length * kBeat, n.midi, 0.2f, 0.25f, Timbre::Bell);

    // A soft shaker on the off-beats keeps it moving.
    Noise noise(0x5EED1u);
    for (int eighth = 1; eighth < 64; eighth += 2) {
        const std::int64_t start = static_cast<std::int64_t>(eighth * 0.5 * kBeat * kRate);
        const float pan = (eighth % 4 == 1) ? -0.3f : 0.3f;
        float prev = 0.0f;
        for (int i = 0; i < static_cast<int>(0.05 * kRate); ++i) {
            const float n = noise.Next();
            const float high = n - prev;  // first difference: a crude high-pass that leaves the hiss
            prev = n;
            const float v = 0.02f * high * std::exp(-static_cast<float>(i / kRate) / 0.012f);
            buf.Add(start + i, v * (1.0f - pan), v * (1.0f + pan));
        }
    }
    Normalize(buf.data, 0.8f);
    return AudioClip::FromSamples("music", std::move(buf.data), 2, AudioEngine::kSampleRate);
}

// Band-pass biquad (constant 0 dB peak), enough to give each clap its own colour.
struct BandPass {
    BandPass(double hz, double q) {
        const double w = kTwoPi * hz / kRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = static_cast<float>(alpha / a0);
        b2 = static_cast<float>(-alpha / a0);
        a1 = static_cast<float>(-2.0 * std::cos(w) / a0);
        a2 = static_cast<float>((1.0 - alpha) / a0);
    }
    float Step(float x) {
        const float y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    float b0, b2, a1, a2;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

std::shared_ptr<AudioClip> Applause() {
    constexpr double kLength = 2.0;
    StereoBuffer buf(kLength);
    Noise rng(0xC1A95u);
    constexpr int kClappers = 28;
    for (int c = 0; c < kClappers; ++c) {
        const double interval = rng.Range(0.15f, 0.26f);
        const double stop = rng.Range(1.3f, 1.9f);
        const float pan = rng.Range(-0.8f, 0.8f);
        const float loud = rng.Range(0.4f, 1.0f);
        const double hz = rng.Range(900.0f, 2400.0f);
        for (double t = rng.Range(0.0f, 0.12f); t < stop; t += interval * rng.Range(0.85f, 1.15f)) {
            // Claps thin out towards the end rather than stopping together.
            const float fade = static_cast<float>(std::max(0.0, 1.0 - std::pow(t / stop, 2.0)));
            BandPass filter(hz * rng.Range(0.9f, 1.1f), 1.2);
            const std::int64_t start = static_cast<std::int64_t>(t * kRate);
            const float decay = rng.Range(0.008f, 0.016f);
            for (int i = 0; i < static_cast<int>(0.08 * kRate); ++i) {
                const float s = static_cast<float>(i / kRate);
                const float env = std::min(1.0f, s / 0.001f) * std::exp(-s / decay);
                const float v = loud * fade * env * filter.Step(rng.Next());
                if (start + i < buf.frames) buf.Add(start + i, v * (1.0f - pan), v * (1.0f + pan));
            }
        }
    }
    // The far side of the crowd: a soft wash of the same colour under the near claps.
    BandPass washL(1500.0, 0.7), washR(1500.0, 0.7);
    for (std::int64_t f = 0; f < buf.frames; ++f) {
        const double t = f / kRate;
        const float level = static_cast<float>(0.12 * std::min(1.0, t / 0.08) * std::max(0.0, 1.0 - t / 1.9));
        buf.data[2 * f] += level * washL.Step(rng.Next());
        buf.data[2 * f + 1] += level * washR.Step(rng.Next());
    }
    // End on silence: the clip is heard once, so nothing may wrap or stop abruptly.
    const std::int64_t fadeFrames = static_cast<std::int64_t>(0.3 * kRate);
    for (std::int64_t i = 0; i < fadeFrames; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(fadeFrames);
        const std::int64_t f = buf.frames - 1 - i;
        buf.data[2 * f] *= k;
        buf.data[2 * f + 1] *= k;
    }
    Normalize(buf.data, 0.8f);
    return AudioClip::FromSamples("applause", std::move(buf.data), 2, AudioEngine::kSampleRate);
}

std::shared_ptr<AudioClip> Dismay() {
    // Two sung syllables, "oh" then a longer, falling "no", on a voice-like vowel: harmonics of the
    // pitch weighted by formants near 450 Hz and 800 Hz.
    struct Syllable {
        double start, length, fromHz, toHz;
    };
    const Syllable syllables[] = {{0.02, 0.32, 330.0, 311.0}, {0.40, 0.56, 262.0, 196.0}};
    const std::int64_t frames = static_cast<std::int64_t>(1.0 * kRate);
    std::vector<float> out(static_cast<std::size_t>(frames), 0.0f);
    auto formant = [](double f, double centre, double width) {
        const double d = (f - centre) / width;
        return 1.0 / (1.0 + d * d);
    };
    for (const Syllable& s : syllables) {
        double phase = 0.0;
        const std::int64_t start = static_cast<std::int64_t>(s.start * kRate);
        const std::int64_t length = static_cast<std::int64_t>(s.length * kRate);
        for (std::int64_t i = 0; i < length && start + i < frames; ++i) {
            const double t = i / kRate;
            const double u = t / s.length;
            const double vibrato = 1.0 + 0.012 * u * std::sin(kTwoPi * 5.5 * t);
            const double hz = (s.fromHz + (s.toHz - s.fromHz) * u * u) * vibrato;
            phase += kTwoPi * hz / kRate;
            double v = 0.0;
            for (int h = 1; h <= 12; ++h) {
                const double f = h * hz;
                const double weight = formant(f, 450.0, 140.0) + 0.5 * formant(f, 800.0, 160.0) + 0.03;
                v += weight / h * std::sin(h * phase);
            }
            const double env = std::min(1.0, t / 0.03) * std::min(1.0, (s.length - t) / 0.09);
            out[static_cast<std::size_t>(start + i)] += static_cast<float>(v * env);
        }
    }
    Normalize(out, 0.8f);
    return AudioClip::FromSamples("dismay", std::move(out), 1, AudioEngine::kSampleRate);
}

std::shared_ptr<AudioClip> Click() {
    const std::int64_t frames = static_cast<std::int64_t>(0.05 * kRate);
    std::vector<float> out(static_cast<std::size_t>(frames));
    Noise noise(0xC11Cu);
    for (std::int64_t i = 0; i < frames; ++i) {
        const double t = i / kRate;
        const double tick = std::sin(kTwoPi * 1800.0 * t) * std::exp(-t / 0.005);
        const double body = 0.6 * std::sin(kTwoPi * 620.0 * t) * std::exp(-t / 0.01);
        const double snap = t < 0.002 ? 0.4 * noise.Next() * (1.0 - t / 0.002) : 0.0;
        const double tail = std::min(1.0, (0.05 - t) / 0.01);  // reaches zero on the last frame
        out[static_cast<std::size_t>(i)] = static_cast<float>((tick + body + snap) * std::min(1.0, t / 0.0003) * tail);
    }
    Normalize(out, 0.7f);
    return AudioClip::FromSamples("click", std::move(out), 1, AudioEngine::kSampleRate);
}

std::shared_ptr<AudioClip> Hoofbeat() {
    const std::int64_t frames = static_cast<std::int64_t>(0.09 * kRate);
    std::vector<float> out(static_cast<std::size_t>(frames));
    Noise noise(0x400Fu);
    double low = 0.0;
    for (std::int64_t i = 0; i < frames; ++i) {
        const double t = i / kRate;
        // A low thump with a little earth in it; the noise is low-passed so it thuds, not hisses.
        low += 0.08 * (noise.Next() - low);
        const double thump = std::sin(kTwoPi * (95.0 - 300.0 * t) * t) * std::exp(-t / 0.025);
        const double earth = 2.5 * low * std::exp(-t / 0.018);
        const double tail = std::min(1.0, (0.09 - t) / 0.02);
        out[static_cast<std::size_t>(i)] = static_cast<float>((thump + earth) * std::min(1.0, t / 0.001) * tail);
    }
    Normalize(out, 0.7f);
    return AudioClip::FromSamples("hoofbeat", std::move(out), 1, AudioEngine::kSampleRate);
}

// A loop of `seconds`: soft filtered noise (the air) and, for the meadow, chirps; for the arena, a
// murmur of voices. Written round the buffer's end, so it loops without a seam.
std::shared_ptr<AudioClip> Ambience(bool arena) {
    const double seconds = 8.0;
    StereoBuffer buf(seconds);
    Noise noise(arena ? 0xA2E4u : 0x3EADu);
    double l = 0.0, r = 0.0, slow = 0.0;
    for (std::int64_t i = 0; i < buf.frames; ++i) {
        const double t = i / kRate;
        const double k = arena ? 0.05 : 0.02;
        l += k * (noise.Next() - l);
        r += k * (noise.Next() - r);
        slow += 0.00002 * (noise.Next() - slow);
        // The level swells and falls once round the loop, so the seam has the same level.
        const double swell = 0.75 + 0.25 * std::sin(kTwoPi * t / seconds) + 20.0 * slow;
        buf.Add(i, static_cast<float>(l * swell), static_cast<float>(r * swell));
    }
    if (arena) {
        // Voices: short vowel-like tones at speech pitches, many at once and far off.
        for (int v = 0; v < 140; ++v) {
            const double start = noise.Range(0.0f, static_cast<float>(seconds));
            const double length = noise.Range(0.15f, 0.45f);
            const double hz = noise.Range(110.0f, 260.0f);
            const float pan = noise.Range(-0.8f, 0.8f);
            // The envelope is half a sine across the length; all three advance by rotation.
            Partial envelope(0.5 / length), fundamental(hz), octave(2 * hz);
            for (std::int64_t i = 0; i < static_cast<std::int64_t>(length * kRate); ++i) {
                const double env = envelope.Next();
                const double x = 0.04 * env * (fundamental.Next() + 0.5 * octave.Next());
                buf.Add(static_cast<std::int64_t>(start * kRate) + i, static_cast<float>(x * (1 - pan) * 0.5),
                        static_cast<float>(x * (1 + pan) * 0.5));
            }
        }
    } else {
        // Birds: quick falling chirps, a few a second at most, now left, now right.
        for (int b = 0; b < 22; ++b) {
            const double start = noise.Range(0.0f, static_cast<float>(seconds));
            const double from = noise.Range(3000.0f, 5200.0f);
            const float pan = noise.Range(-0.9f, 0.9f);
            const int notes = 1 + static_cast<int>(noise.Range(0.0f, 2.99f));
            for (int n = 0; n < notes; ++n) {
                const double at = start + n * 0.11, length = 0.07;
                double phase = 0.0;
                for (std::int64_t i = 0; i < static_cast<std::int64_t>(length * kRate); ++i) {
                    const double t = i / kRate;
                    phase += kTwoPi * (from - 9000.0 * t) / kRate;
                    const double x = 0.05 * std::sin(3.14159265 * t / length) * std::sin(phase);
                    buf.Add(static_cast<std::int64_t>(at * kRate) + i, static_cast<float>(x * (1 - pan) * 0.5),
                            static_cast<float>(x * (1 + pan) * 0.5));
                }
            }
        }
    }
    Normalize(buf.data, 0.35f);
    return AudioClip::FromSamples(arena ? "arena_ambience" : "meadow_ambience", std::move(buf.data), 2,
                                  AudioEngine::kSampleRate);
}

// Bell-like notes one after another, the last one held.
std::shared_ptr<AudioClip> Sting(bool won) {
    StereoBuffer buf(2.4);  // room for the last note's tail, which would otherwise wrap round
    const int up[] = {67, 72, 76, 79};
    const int down[] = {67, 63, 60, 55};
    const int* notes = won ? up : down;
    for (int i = 0; i < 4; ++i) {
        const double start = 0.02 + 0.16 * i;
        AddNote(buf, start, i == 3 ? 0.95 : 0.3, notes[i], 0.5f, 0.0f, Timbre::Bell);
        if (i == 3) AddNote(buf, start, 0.95, notes[i] - 12, 0.35f, 0.0f, Timbre::Pad);
    }
    Normalize(buf.data, 0.8f);
    return AudioClip::FromSamples(won ? "win_sting" : "lose_sting", std::move(buf.data), 2, AudioEngine::kSampleRate);
}

}  // namespace

namespace {
std::shared_ptr<AudioClip> Synthesize(SynthKind kind) {
    switch (kind) {
        case SynthKind::Music: return Music();
        case SynthKind::Applause: return Applause();
        case SynthKind::Dismay: return Dismay();
        case SynthKind::Click: return Click();
        case SynthKind::Hoofbeat: return Hoofbeat();
        case SynthKind::MeadowAmbience: return Ambience(false);
        case SynthKind::ArenaAmbience: return Ambience(true);
        case SynthKind::WinSting: return Sting(true);
        case SynthKind::LoseSting: return Sting(false);
    }
    return nullptr;
}

constexpr SynthKind kEveryKind[] = {SynthKind::Music,          SynthKind::Click,         SynthKind::Dismay,
                                    SynthKind::Applause,       SynthKind::Hoofbeat,      SynthKind::MeadowAmbience,
                                    SynthKind::ArenaAmbience,  SynthKind::WinSting,      SynthKind::LoseSting};
constexpr size_t kKinds = std::size(kEveryKind);

// The clips made ahead: one worker makes them in the order a game asks for them.
struct MadeAhead {
    std::mutex mutex;
    bool started = false;
    std::array<std::future<std::shared_ptr<AudioClip>>, kKinds> clips;
    std::thread worker;
    ~MadeAhead() {
        if (worker.joinable()) worker.join();
    }
};
MadeAhead& Ahead() {
    static MadeAhead ahead;
    return ahead;
}
}  // namespace

void PrepareClipsAhead() {
    MadeAhead& a = Ahead();
    std::lock_guard lock(a.mutex);
    if (a.started) return;
    a.started = true;
    std::array<std::promise<std::shared_ptr<AudioClip>>, kKinds> promises;
    for (size_t i = 0; i < kKinds; ++i) a.clips[static_cast<size_t>(kEveryKind[i])] = promises[i].get_future();
    a.worker = std::thread([promises = std::move(promises)]() mutable {
        for (size_t i = 0; i < kKinds; ++i) promises[i].set_value(Synthesize(kEveryKind[i]));
    });
}

std::shared_ptr<AudioClip> SynthesizeClip(SynthKind kind) {
    MadeAhead& a = Ahead();
    std::future<std::shared_ptr<AudioClip>> made;
    {
        std::lock_guard lock(a.mutex);
        const size_t k = static_cast<size_t>(kind);
        if (a.started && k < kKinds && a.clips[k].valid()) made = std::move(a.clips[k]);
    }
    return made.valid() ? made.get() : Synthesize(kind);
}
