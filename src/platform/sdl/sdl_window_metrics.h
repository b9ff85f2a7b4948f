#pragma once
#include "platform/math.h"

// The window's two sizes: drawable pixels and window coordinates, which differ on high-density
// screens. Events come in window coordinates, y down; the game reads drawable pixels, y up.
struct SdlWindowMetrics {
    int width = 0, height = 0;  // drawable pixels
    int winW = 0, winH = 0;     // window coordinates

    Vector2 ToScreen(float x, float y) const {
        // Window coordinates, y down -> drawable pixels, origin bottom-left.
        const float sx = winW > 0 ? static_cast<float>(width) / static_cast<float>(winW) : 1.0f;
        const float sy = winH > 0 ? static_cast<float>(height) / static_cast<float>(winH) : 1.0f;
        return {x * sx, static_cast<float>(height) - y * sy};
    }
};
