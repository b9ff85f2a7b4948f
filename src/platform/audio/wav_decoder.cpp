/*
 * Turns the bytes of a RIFF/WAVE file into interleaved float samples in a DecodedAudio. DecodeWav
 * walks the chunks until it has both a format and a data chunk, checks that the format is one
 * DecodeSample can read, then converts sample by sample. DecodeSample makes no checks of its own,
 * so those in DecodeWav have to come first. The output is written after the last check, so a
 * failed call leaves it as it was and puts the reason in the error string.
 */
#include "platform/audio/decoders.h"

#include <cmath>
#include <cstring>

namespace audio_detail {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
bool Tag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

struct Format {
    std::uint16_t code = 0;
    int channels = 0;
    std::uint32_t sampleRate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Needs bits / 8 readable bytes at p. Integer samples are divided by half their range and so land
// between -1 and 1. Float samples keep their value, even beyond that range, but NaN and infinity
// become silence.
float DecodeSample(const std::uint8_t* p, const Format& f) {
    if (f.code == kFormatFloat) {
        if (f.bits == 32) {
            float v;
            std::memcpy(&v, p, 4);
            return std::isfinite(v) ? v : 0.0f;
        }
        double v;
        std::memcpy(&v, p, 8);
        return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
    }
    switch (f.bits) {
        // Eight-bit PCM is unsigned with its midpoint at 128: byte 0 gives -1, 128 gives 0 and 255
        // gives 127/128.
        case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16: return static_cast<std::int16_t>(U16(p)) / 32768.0f;
        case 24: {
            std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                              (static_cast<std::uint32_t>(p[2]) << 16);
            // Bit 23 is the sign of a 24-bit sample, so it is spread over the top byte: FF FF FF
            // becomes 0xFFFFFFFF, which is -1, rather than 16777215.
            std::int32_t s = (u & 0x800000u) ? static_cast<std::int32_t>(u | 0xFF000000u) : static_cast<std::int32_t>(u);
            return s / 8388608.0f;
        }
        default: return static_cast<float>(static_cast<std::int32_t>(U32(p)) / 2147483648.0);
    }
}

}  // namespace

bool LooksLikeWav(std::span<const std::uint8_t> b) {
    return b.size() >= 12 && Tag(b.data(), "RIFF") && Tag(b.data() + 8, "WAVE");
}

bool DecodeWav(std::span<const std::uint8_t> b, DecodedAudio& out, std::string& error) {
    if (!LooksLikeWav(b)) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    Format fmt;
    bool haveFmt = false;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;

    std::size_t pos = 12;
    while (pos + 8 <= b.size() && !(haveFmt && data)) {
        const std::uint8_t* chunk = b.data() + pos;
        const std::size_t size = U32(chunk + 4);
        const std::size_t body = pos + 8;
        // Compared this way round so that a huge size cannot overflow an addition. The loop
        // condition keeps body within the file, so the subtraction cannot wrap.
        if (size > b.size() - body) {
            error = std::string("the '") + std::string(reinterpret_cast<const char*>(chunk), 4) +
                    "' chunk runs past the end of the file (truncated?)";
            return false;
        }
        if (Tag(chunk, "fmt ")) {
            if (size < 16) {
                error = "the 'fmt ' chunk is too short";
                return false;
            }
            const std::uint8_t* f = b.data() + body;
            fmt.code = U16(f);
            fmt.channels = U16(f + 2);
            fmt.sampleRate = U32(f + 4);
            fmt.blockAlign = U16(f + 12);
            fmt.bits = U16(f + 14);
            if (fmt.code == kFormatExtensible) {
                if (size < 40) {
                    error = "the extensible 'fmt ' chunk is too short";
                    return false;
                }
                fmt.code = U16(f + 24);  // the sub-format GUID starts with the plain format code
            }
            haveFmt = true;
        } else if (Tag(chunk, "data")) {
            data = b.data() + body;
            dataSize = size;
        }
        // Chunks are padded to an even length and the size leaves the padding out: a body of 5
        // bytes moves pos on by 6.
        pos = body + size + (size & 1);
    }
    if (!haveFmt) {
        error = "no 'fmt ' chunk";
        return false;
    }
    if (!data) {
        error = "no 'data' chunk";
        return false;
    }
    if (fmt.channels != 1 && fmt.channels != 2) {
        error = std::to_string(fmt.channels) + " channels (only mono and stereo are supported)";
        return false;
    }
    const bool pcm = fmt.code == kFormatPcm && (fmt.bits == 8 || fmt.bits == 16 || fmt.bits == 24 || fmt.bits == 32);
    const bool flt = fmt.code == kFormatFloat && (fmt.bits == 32 || fmt.bits == 64);
    if (!pcm && !flt) {
        error = "unsupported sample format (code " + std::to_string(fmt.code) + ", " + std::to_string(fmt.bits) +
                " bits); PCM 8/16/24/32-bit and float 32/64-bit are supported";
        return false;
    }
    const int bytesPerSample = fmt.bits / 8;
    // A match means that a frame is its samples without gaps, which lets the last loop step by
    // bytesPerSample; 16-bit stereo needs 4. It also rules out zero before the division below.
    if (fmt.blockAlign != bytesPerSample * fmt.channels) {
        error = "block size " + std::to_string(fmt.blockAlign) + " does not match " + std::to_string(fmt.channels) +
                " channels of " + std::to_string(fmt.bits) + " bits";
        return false;
    }
    const std::size_t frames = dataSize / static_cast<std::size_t>(fmt.blockAlign);
    if (frames == 0) {
        error = "no audio data";
        return false;
    }

    out.channels = fmt.channels;
    out.sampleRate = static_cast<int>(fmt.sampleRate > 0x7FFFFFFFu ? 0 : fmt.sampleRate);
    out.samples.resize(frames * static_cast<std::size_t>(fmt.channels));
    for (std::size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = DecodeSample(data + i * bytesPerSample, fmt);
    return true;
}

}  // namespace audio_detail
