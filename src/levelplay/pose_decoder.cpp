/*
 * Walks the bytes bit by bit, highest bit first. Each pose is a flag and, if that is set, four
 * prefix-coded errors, which Next adds to a guess from the last two poses. The guess must match
 * the one in PoseEncoder::Append exactly, or later poses come out wrong.
 */
#include "levelplay/pose_decoder.h"

#include "levelplay/pose_encoder.h"

void PoseDecoder::Reset(const std::vector<std::uint8_t>* bytes, int steps) {
    bytes_ = bytes;
    steps_ = steps;
    bit_ = 0;
    read_ = 0;
    for (int c = 0; c < 4; ++c) last_[c] = beforeLast_[c] = 0;
}

bool PoseDecoder::GetBit(bool& bit) {
    if (!bytes_ || bit_ >= bytes_->size() * 8) return false;
    bit = (((*bytes_)[bit_ / 8] >> (7 - bit_ % 8)) & 1u) != 0;
    ++bit_;
    return true;
}

bool PoseDecoder::GetSigned(std::int64_t& value) {
    int zeros = 0;
    bool bit = false;
    for (;;) {
        if (!GetBit(bit)) return false;
        if (bit) break;
        if (++zeros > 63) return false;
    }
    // The zeros tell how many bits follow the leading one: 00101 gives n = 5, zig 4, value 2, and
    // 00100 gives n = 4, zig 3, value -2.
    std::uint64_t n = 1;
    for (int i = 0; i < zeros; ++i) {
        if (!GetBit(bit)) return false;
        n = (n << 1) | (bit ? 1u : 0u);
    }
    const std::uint64_t zig = n - 1;
    value = (zig & 1u) ? -static_cast<std::int64_t>(zig >> 1) - 1 : static_cast<std::int64_t>(zig >> 1);
    return true;
}

bool PoseDecoder::Next(Vector3& position, float& yawDegrees) {
    // The step count has to end the reading: zero padding in the last byte would pass for poses
    // whose guess was right.
    if (read_ >= steps_) return false;
    bool changed = false;
    if (!GetBit(changed)) return false;
    std::int64_t q[4];
    for (int c = 0; c < 4; ++c) {
        const std::int64_t guess = read_ == 0 ? 0 : read_ == 1 ? last_[c] : 2 * last_[c] - beforeLast_[c];
        std::int64_t error = 0;
        if (changed && !GetSigned(error)) return false;
        q[c] = guess + error;
    }
    for (int c = 0; c < 4; ++c) {
        beforeLast_[c] = last_[c];
        last_[c] = q[c];
    }
    position = {static_cast<float>(static_cast<double>(q[0]) * PoseEncoder::kPositionStep),
                static_cast<float>(static_cast<double>(q[1]) * PoseEncoder::kPositionStep),
                static_cast<float>(static_cast<double>(q[2]) * PoseEncoder::kPositionStep)};
    // Can lie beyond 360, since the encoder adds up turns instead of wrapping them.
    yawDegrees = static_cast<float>(static_cast<double>(q[3]) * PoseEncoder::kYawStep);
    ++read_;
    return true;
}
