#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio.h"

// Clips keep 16-bit samples, so a mixed value is within a few steps (1/32768 each) of the sum of
// the floats a clip was made from.
inline constexpr float kMixTolerance = 1e-4f;

// Every test starts from a quiet, unpaused engine and mixes by hand.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { AudioEngine::Get().ResetForTests(); }
    void TearDown() override { AudioEngine::Get().ResetForTests(); }

    static std::vector<float> Render(int frames) {
        std::vector<float> out(2 * static_cast<std::size_t>(frames), 123.0f);  // Render must overwrite
        AudioEngine::Get().Render(out.data(), frames);
        return out;
    }
    // Left sample of the one frame that follows.
    static float NextLeft() { return Render(1)[0]; }

    static std::shared_ptr<AudioClip> Constant(const char* name, float value, int frames) {
        return AudioClip::FromSamples(name, std::vector<float>(frames, value), 1, AudioEngine::kSampleRate);
    }
    // Mono clip whose frame i holds i / 1000, so a rendered value tells the play position.
    static std::shared_ptr<AudioClip> Ramp(const char* name, int frames) {
        std::vector<float> s(frames);
        for (int i = 0; i < frames; ++i) s[i] = i / 1000.0f;
        return AudioClip::FromSamples(name, std::move(s), 1, AudioEngine::kSampleRate);
    }
};
