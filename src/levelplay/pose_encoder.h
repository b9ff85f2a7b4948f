#pragma once
// The horse's path, one pose a fixed step, packed small: each position axis and the heading are
// rounded to a fixed step (5 mm, 0.05 degrees) and only the error of a straight-on guess from the
// last two rounded values is kept, in a prefix code of a bit or three for the usual small ones. A
// step where every guess was right costs one bit. The guess uses the rounded values, so the error
// never builds up: each decoded pose lies within half a step of the true one.
//
// The buffer is sized once; appending never allocates. A full buffer refuses further poses.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math.h"

class PoseEncoder {
public:
    static constexpr float kPositionStep = 0.005f;
    static constexpr float kYawStep = 0.05f;
    static constexpr int kChannels = 4;  // x, y, z, heading

    explicit PoseEncoder(std::size_t capacityBytes = 0) { Reset(capacityBytes); }
    void Reset(std::size_t capacityBytes);

    // False, and nothing appended, once the buffer is too full for another pose.
    bool Append(Vector3 position, float yawDegrees);

    int steps() const { return steps_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    void PutBit(bool bit);
    void PutBits(std::uint64_t value, int count);
    void PutSigned(std::int64_t value);

    std::vector<std::uint8_t> bytes_;
    std::size_t capacity_ = 0;
    int bitInByte_ = 8;  // bits of the last byte used; 8 means a new byte comes next
    int steps_ = 0;
    float lastYaw_ = 0;
    double unwrappedYaw_ = 0;
    std::int64_t last_[kChannels] = {};
    std::int64_t beforeLast_[kChannels] = {};
};
