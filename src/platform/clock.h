#pragma once
// The frame clock. Scaled frame time is the real frame time, capped at maximumDeltaTime, times the
// global time scale. Physics runs in fixed steps of fixedDeltaTime of scaled time, zero or more per
// frame; at time scale 0 no step runs and scaled time stands still, while real time goes on.
#include <cstdint>

class Clock {
public:
    static constexpr double kFixedDeltaTime = 0.02;
    static constexpr double kMaximumDeltaTime = 1.0 / 3.0;

    // Starts a frame that took `realDelta` seconds; returns the number of fixed steps it holds.
    int BeginFrame(double realDelta);

    double time = 0;          // scaled seconds since start
    double unscaledTime = 0;  // real seconds since start, uncapped
    double deltaTime = 0;     // scaled duration of this frame
    double unscaledDeltaTime = 0;
    float timeScale = 1.0f;
    int64_t frameCount = 0;
    bool inFixedStep = false;
    double fixedTime = 0;  // scaled time at the last fixed step

private:
    double accumulator_ = 0;
};

// Static view of the running clock, for game code.
class Time {
public:
    // Scaled frame time; inside FixedUpdate it is the fixed step.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static double timeAsDouble();
    static double unscaledTime();
    static float fixedDeltaTime() { return static_cast<float>(Clock::kFixedDeltaTime); }
    static float timeScale();
    static void SetTimeScale(float scale);
    static int64_t frameCount();
};
