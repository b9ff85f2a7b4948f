#include "levelplay/pose_encoder.h"

#include <cmath>

namespace {
// The worst a pose can take: a flag and four signed values of at most 64-bit Elias gamma codes.
constexpr std::size_t kWorstPoseBytes = (1 + 4 * 129) / 8 + 1;
}  // namespace

void PoseEncoder::Reset(std::size_t capacityBytes) {
    capacity_ = capacityBytes;
    bytes_.clear();
    bytes_.reserve(capacityBytes);
    bitInByte_ = 8;
    steps_ = 0;
    lastYaw_ = 0;
    unwrappedYaw_ = 0;
    for (int c = 0; c < kChannels; ++c) last_[c] = beforeLast_[c] = 0;
}

void PoseEncoder::PutBit(bool bit) { PutBits(bit ? 1u : 0u, 1); }

// The low `count` bits of `value`, highest first, filling the last byte before starting another.
void PoseEncoder::PutBits(std::uint64_t value, int count) {
    while (count > 0) {
        if (bitInByte_ == 8) {
            bytes_.push_back(0);
            bitInByte_ = 0;
        }
        const int room = 8 - bitInByte_;
        const int take = count < room ? count : room;
        const auto bits = static_cast<std::uint8_t>((value >> (count - take)) & ((1u << take) - 1u));
        bytes_.back() |= static_cast<std::uint8_t>(bits << (room - take));
        bitInByte_ += take;
        count -= take;
    }
}

// Zigzag (0, -1, 1, -2, ... as 0, 1, 2, 3, ...) then Elias gamma of that plus one: 0 takes one
// bit, -1 and 1 three, up to +-3 five.
void PoseEncoder::PutSigned(std::int64_t value) {
    const std::uint64_t zig = value < 0 ? (static_cast<std::uint64_t>(-(value + 1)) << 1) | 1u
                                        : static_cast<std::uint64_t>(value) << 1;
    const std::uint64_t n = zig + 1;
    const int bits = 63 - __builtin_clzll(n);  // n >= 1
    // As many zeros as n has bits after its first: n written in 2 bits + 1 starts with them.
    if (bits >= 32) {
        PutBits(0, bits);
        PutBits(n, bits + 1);
    } else {
        PutBits(n, 2 * bits + 1);
    }
}

bool PoseEncoder::Append(Vector3 position, float yawDegrees) {
    if (bytes_.size() + kWorstPoseBytes > capacity_) return false;
    if (steps_ == 0) {
        unwrappedYaw_ = yawDegrees;
    } else {
        float delta = std::fmod(yawDegrees - lastYaw_, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        if (delta < -180.0f) delta += 360.0f;
        unwrappedYaw_ += delta;
    }
    lastYaw_ = yawDegrees;
    const std::int64_t q[kChannels] = {std::llround(position.x / kPositionStep), std::llround(position.y / kPositionStep),
                                       std::llround(position.z / kPositionStep), std::llround(unwrappedYaw_ / kYawStep)};
    std::int64_t error[kChannels];
    bool allGuessed = true;
    for (int c = 0; c < kChannels; ++c) {
        // The first pose is guessed as zero, the second as standing still, then straight on.
        const std::int64_t guess = steps_ == 0 ? 0 : steps_ == 1 ? last_[c] : 2 * last_[c] - beforeLast_[c];
        error[c] = q[c] - guess;
        allGuessed = allGuessed && error[c] == 0;
        beforeLast_[c] = last_[c];
        last_[c] = q[c];
    }
    PutBit(!allGuessed);
    if (!allGuessed)
        for (std::int64_t e : error) PutSigned(e);
    ++steps_;
    return true;
}
