#pragma once
// Pictures drawn by the renderer on the test window's context (platform/sdl/window_fixture.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gl/gl_renderer.h"
#include "platform/math.h"
#include "platform/sdl/window_fixture.h"

namespace gl_test {



struct Picture {
    std::vector<uint8_t> rgba;  // rows from the top
    int width = 0, height = 0;

    // At a point in screen coordinates (origin bottom-left, as the UI model's rects).
    Color At(float x, float y) const;
    Color At(Vector2 p) const { return At(p.x, p.y); }
    // Mean colour of a box around a point, in screen coordinates.
    Color MeanAround(Vector2 p, int radius) const;
    // Share of pixels differing from the mean by more than `tolerance` in some channel: 0 for a
    // blank picture.
    double Variety(float tolerance = 0.08f) const;
};


inline float Distance(Color a, Color b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

// The renderer on the test window's context, made once and kept as the window is.
inline GlRenderer* Renderer(std::string& whyNot) {
    GameWindow* window = Window(whyNot);
    if (!window) return nullptr;
    static GlRenderer* renderer = nullptr;
    static std::string reason;
    if (!renderer && reason.empty()) {
        std::string error;
        renderer = GlRenderer::Create(error).release();
        if (renderer)
            renderer->SetDrawableSize(window->drawableWidth(), window->drawableHeight());
        else
            reason = "the renderer could not start: " + error;
    }
    whyNot = reason;
    return renderer;
}

inline Color Picture::At(float x, float y) const {
    const int px = std::clamp(static_cast<int>(x), 0, width - 1);
    const int py = std::clamp(height - 1 - static_cast<int>(y), 0, height - 1);
    const uint8_t* p = rgba.data() + (static_cast<size_t>(py) * width + px) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
}

inline Color Picture::MeanAround(Vector2 c, int radius) const {
    Color sum{0, 0, 0, 0};
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            sum = sum + At(c.x + dx, c.y + dy);
            ++n;
        }
    return {sum.r / n, sum.g / n, sum.b / n, 1};
}

inline double Picture::Variety(float tolerance) const {
    Color mean{0, 0, 0, 0};
    const size_t n = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < n; ++i)
        mean = mean + Color{rgba[i * 4] / 255.0f, rgba[i * 4 + 1] / 255.0f, rgba[i * 4 + 2] / 255.0f, 0};
    mean = {mean.r / n, mean.g / n, mean.b / n, 1};
    size_t differing = 0;
    for (size_t i = 0; i < n; ++i)
        if (Distance({rgba[i * 4] / 255.0f, rgba[i * 4 + 1] / 255.0f, rgba[i * 4 + 2] / 255.0f, 1}, mean) > tolerance)
            ++differing;
    return static_cast<double>(differing) / static_cast<double>(n);
}

inline Picture Capture(GlRenderer& renderer) {
    Picture p;
    renderer.ReadPixels(p.rgba, p.width, p.height);
    return p;
}

inline std::filesystem::path Keep(GlRenderer& renderer, const std::string& name) {
    const char* dir = std::getenv("CR_TEST_PICTURES");
    std::filesystem::path folder = dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path() / "clearround-pictures";
    std::filesystem::create_directories(folder);
    const auto file = folder / (name + ".png");
    std::string error;
    renderer.SaveScreenshot(file, error);
    return file;
}


}  // namespace gl_test
