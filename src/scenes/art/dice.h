#pragma once
#include <algorithm>
#include <cstdint>

namespace scene_art {
// Same layout on every run: a small LCG rather than the process's random source.
struct Dice {
    uint32_t s;
    float Next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
    int Pick(int n) { return std::min(n - 1, static_cast<int>(Next() * static_cast<float>(n))); }
};
}  // namespace scene_art
