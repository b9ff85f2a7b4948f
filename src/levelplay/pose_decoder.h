#pragma once
// Reads back what a PoseEncoder packed, one pose a call.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math.h"

class PoseDecoder {
public:
    // Reads `steps` poses from `bytes`, which must outlive the decoder's use.
    void Reset(const std::vector<std::uint8_t>* bytes, int steps);
    // False at the end, or when the bytes run out before it (a recording cut short).
    bool Next(Vector3& position, float& yawDegrees);
    // Poses read so far.
    int read() const { return read_; }

private:
    bool GetBit(bool& bit);
    bool GetSigned(std::int64_t& value);

    const std::vector<std::uint8_t>* bytes_ = nullptr;
    std::size_t bit_ = 0;
    int steps_ = 0;
    int read_ = 0;
    std::int64_t last_[4] = {};
    std::int64_t beforeLast_[4] = {};
};
