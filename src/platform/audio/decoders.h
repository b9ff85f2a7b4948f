#pragma once
// File decoders behind AudioClip::LoadFile. Each turns a whole file's bytes into interleaved floats
// at the file's own rate; on failure it returns false and says why in `error` (without the path,
// which the caller adds).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace audio_detail {

struct DecodedAudio {
    std::vector<float> samples;
    int channels = 0;
    int sampleRate = 0;
};

bool LooksLikeWav(std::span<const std::uint8_t> bytes);
bool LooksLikeOgg(std::span<const std::uint8_t> bytes);
bool DecodeWav(std::span<const std::uint8_t> bytes, DecodedAudio& out, std::string& error);
bool DecodeOgg(std::span<const std::uint8_t> bytes, DecodedAudio& out, std::string& error);

}  // namespace audio_detail
