// The only file that sees stb_vorbis (Debian's prebuilt libstb); the rest of the engine knows
// nothing of it.
#include "platform/audio/decoders.h"

#include <climits>
#include <cmath>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace audio_detail {

// The length is tested first so the comparison cannot read past a short file. The mark identifies
// only the Ogg container; whether it holds Vorbis is found out on opening.
bool LooksLikeOgg(std::span<const std::uint8_t> b) { return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0; }

bool DecodeOgg(std::span<const std::uint8_t> b, DecodedAudio& out, std::string& error) {
    // The decoder takes the length as an int.
    if (b.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "file too large";
        return false;
    }
    int code = 0;
    stb_vorbis* v = stb_vorbis_open_memory(b.data(), static_cast<int>(b.size()), &code, nullptr);
    if (!v) {
        error = "not a valid Ogg Vorbis stream (decoder error " + std::to_string(code) + ")";
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels != 1 && info.channels != 2) {
        stb_vorbis_close(v);
        error = std::to_string(info.channels) + " channels (only mono and stereo are supported)";
        return false;
    }
    out.channels = info.channels;
    // A rate too big for int becomes 0, which LoadFile then rejects as out of range.
    out.sampleRate = info.sample_rate > INT_MAX ? 0 : static_cast<int>(info.sample_rate);
    const unsigned int expected = stb_vorbis_stream_length_in_samples(v);
    // The stream's stated length only sizes the reservation. A zero or implausibly large value is
    // ignored, so a damaged stream cannot demand a huge allocation up front.
    if (expected > 0 && expected < (1u << 28)) out.samples.reserve(static_cast<std::size_t>(expected) * info.channels);

    float chunk[4096];
    const int chunkFrames = static_cast<int>(sizeof chunk / sizeof chunk[0]) / info.channels;
    for (;;) {
        // The call takes its room in floats but returns frames per channel: stereo asks for 4096
        // floats and gets at most 2048 frames.
        const int got = stb_vorbis_get_samples_float_interleaved(v, info.channels, chunk, chunkFrames * info.channels);
        if (got <= 0) break;
        for (int i = 0; i < got * info.channels; ++i) out.samples.push_back(std::isfinite(chunk[i]) ? chunk[i] : 0.0f);
    }
    stb_vorbis_close(v);
    // A stream can open properly and still yield no samples, which counts as a failure.
    if (out.samples.empty()) {
        error = "no audio data in the Ogg Vorbis stream";
        return false;
    }
    return true;
}

}  // namespace audio_detail
