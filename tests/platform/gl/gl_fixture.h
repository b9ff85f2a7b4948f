#pragma once
// A real OpenGL context for picture tests: SDL's offscreen driver (an EGL pbuffer on Mesa), else an
// Xvfb server started for this process. Tests skip, saying why, only when neither gives GL.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/gl_renderer.h"
#include "platform/math.h"
#include "platform/sdl/game_window.h"

namespace gl_test {

// The process's one window at 1280 x 720 (or null, with the reason).
GameWindow* Window(std::string& whyNot);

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

Picture Capture(GlRenderer& renderer);
// Writes the picture where the test's artefacts go (CR_TEST_PICTURES or the temp folder).
std::filesystem::path Keep(GlRenderer& renderer, const std::string& name);

inline float Distance(Color a, Color b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

}  // namespace gl_test

#define REQUIRE_GL_WINDOW(var)                                   \
    std::string why_no_gl;                                       \
    GameWindow* var = gl_test::Window(why_no_gl);                \
    if (!var) GTEST_SKIP() << "no OpenGL to be had: " << why_no_gl
