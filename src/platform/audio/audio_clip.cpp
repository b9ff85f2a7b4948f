/*
 * Builds the 16-bit clips the engine plays, from samples in memory or from a file. Both factories
 * take the same path: check the samples with Validate, resample if the rate differs from the
 * engine's, then let the constructor convert to integers. The order matters, because Resample and
 * the constructor divide by the channel count and Resample needs at least one frame. A problem
 * ends in a null pointer and a message, not an exception thrown by this code.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include "platform/audio/decoders.h"
#include "platform/log.h"

namespace {

// Rates outside this range are almost surely a damaged header, and a tiny rate would make the
// resampled clip enormous.
constexpr int kMinSourceRate = 1000;
constexpr int kMaxSourceRate = 768000;
constexpr std::uintmax_t kMaxFileBytes = 512u * 1024u * 1024u;

// Linear interpolation between the two nearest source frames, with no low-pass filter. At half the
// engine rate the step is 0.5, so output frames 0, 1, 2, 3 read source positions 0, 0.5, 1, 1.5.
std::vector<float> Resample(const std::vector<float>& in, int channels, int fromRate) {
    const std::int64_t inFrames = static_cast<std::int64_t>(in.size()) / channels;
    // One frame at more than twice the engine rate would round to zero frames; the floor of 1
    // keeps the clip playable, since the mixer cannot loop a clip of length 0.
    const std::int64_t outFrames =
        std::max<std::int64_t>(1, std::llround(static_cast<double>(inFrames) * AudioEngine::kSampleRate / fromRate));
    std::vector<float> out(static_cast<std::size_t>(outFrames * channels));
    const double step = static_cast<double>(fromRate) / AudioEngine::kSampleRate;
    for (std::int64_t i = 0; i < outFrames; ++i) {
        const double src = static_cast<double>(i) * step;
        // Both indexes stop at the last frame, so a position beyond it repeats that frame instead
        // of reading outside the input.
        const std::int64_t i0 = std::min<std::int64_t>(static_cast<std::int64_t>(src), inFrames - 1);
        const std::int64_t i1 = std::min<std::int64_t>(i0 + 1, inFrames - 1);
        const float t = static_cast<float>(src - static_cast<double>(i0));
        for (int c = 0; c < channels; ++c) {
            const float a = in[static_cast<std::size_t>(i0 * channels + c)];
            const float b = in[static_cast<std::size_t>(i1 * channels + c)];
            out[static_cast<std::size_t>(i * channels + c)] = a + (b - a) * t;
        }
    }
    return out;
}

// An empty result means the samples are usable. The channel count is tested first because the
// frame check divides by it.
std::string Validate(const std::vector<float>& samples, int channels, int sampleRate) {
    if (channels != 1 && channels != 2) return std::to_string(channels) + " channels (only mono and stereo are supported)";
    if (sampleRate < kMinSourceRate || sampleRate > kMaxSourceRate)
        return "sample rate " + std::to_string(sampleRate) + " Hz is out of range";
    if (samples.empty()) return "no samples";
    if (samples.size() % static_cast<std::size_t>(channels) != 0)
        return std::to_string(samples.size()) + " samples are not a whole number of " + std::to_string(channels) +
               "-channel frames";
    return {};
}

}  // namespace

float DecibelsToGain(float dB) {
    // Written as a negated comparison so that NaN also gives silence. Above the threshold, 0 dB
    // gives 1 and each 20 dB down divides the gain by ten.
    if (!(dB > kSilenceDecibels)) return 0.0f;
    return std::pow(10.0f, std::min(dB, kMaxDecibels) / 20.0f);
}

AudioClip::AudioClip(std::string name, const std::vector<float>& interleaved, int channels)
    : name_(std::move(name)),
      samples_(interleaved.size()),
      channels_(channels),
      frames_(static_cast<std::int64_t>(interleaved.size()) / channels) {
    for (std::size_t i = 0; i < interleaved.size(); ++i) {
        // The upper limit is one step short of full scale: an input of 1.0 is stored as kFullScale
        // - 1, while -1.0 is stored as -kFullScale.
        const float v = std::clamp(interleaved[i] * kFullScale, -kFullScale, kFullScale - 1.0f);
        // NaN fails both comparisons of the clamp: silence, as the decoders make of it.
        samples_[i] = v == v ? static_cast<std::int16_t>(std::lrint(v)) : 0;
    }
}

double AudioClip::lengthSeconds() const { return static_cast<double>(frames_) / AudioEngine::kSampleRate; }

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> interleaved, int channels,
                                                  int sampleRate) {
    if (std::string problem = Validate(interleaved, channels, sampleRate); !problem.empty()) {
        Log::Error("audio clip '" + name + "': " + problem);
        return nullptr;
    }
    if (sampleRate != AudioEngine::kSampleRate) interleaved = Resample(interleaved, channels, sampleRate);
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), interleaved, channels));
}

// With `error` set, a failure is written there and not logged; without it, the failure goes to the
// log.
std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        const std::string message = "audio file " + path.string() + ": " + why;
        if (error) {
            *error = message;
        } else {
            Log::Error(message);
        }
        return nullptr;
    };

    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return fail("cannot be read (" + ec.message() + ")");
    if (size > kMaxFileBytes) return fail("too large (" + std::to_string(size) + " bytes)");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    // A file that shrank after its size was taken fails here as a short read. An empty file
    // passes, since reading zero bytes succeeds, and gets its own message below.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return fail("cannot be read");

    audio_detail::DecodedAudio decoded;
    std::string why;
    bool ok = false;
    if (audio_detail::LooksLikeWav(bytes)) {
        ok = audio_detail::DecodeWav(bytes, decoded, why);
    } else if (audio_detail::LooksLikeOgg(bytes)) {
        ok = audio_detail::DecodeOgg(bytes, decoded, why);
    } else {
        why = bytes.empty() ? "the file is empty" : "neither a WAV nor an Ogg Vorbis file";
    }
    if (!ok) return fail(why);
    // Decoder output meets the same limits as samples from memory; DecodeOgg relies on this by
    // passing on an unrepresentable rate as 0.
    if (std::string problem = Validate(decoded.samples, decoded.channels, decoded.sampleRate); !problem.empty())
        return fail(problem);
    if (decoded.sampleRate != AudioEngine::kSampleRate)
        decoded.samples = Resample(decoded.samples, decoded.channels, decoded.sampleRate);
    return std::shared_ptr<AudioClip>(new AudioClip(path.stem().string(), decoded.samples, decoded.channels));
}
