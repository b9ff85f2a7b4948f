/*
 * Turns each frame's real duration into scaled game time and a number of fixed steps to run. The
 * Time functions read the current Runtime's clock through C(), and some of them give fixed-step
 * values while inFixedStep is set.
 */
#include "platform/clock.h"

#include <algorithm>

#include "platform/runtime.h"

int Clock::BeginFrame(double realDelta) {
    if (realDelta < 0) realDelta = 0;
    ++frameCount;
    unscaledDeltaTime = realDelta;
    unscaledTime += realDelta;
    // Only scaled time is capped: after a long stall the game advances by at most
    // kMaximumDeltaTime times timeScale, while unscaledTime takes the full delta.
    deltaTime = std::min(realDelta, kMaximumDeltaTime) * timeScale;
    time += deltaTime;
    accumulator_ += deltaTime;
    // The small slack keeps steps whole when frame times are sums of decimals (0.1 = 5 steps, not 4).
    int steps = 0;
    while (accumulator_ + 1e-9 >= kFixedDeltaTime) {
        accumulator_ -= kFixedDeltaTime;
        ++steps;
    }
    // The slack can take a step up to 1e-9 early, which leaves a tiny negative remainder.
    if (accumulator_ < 0) accumulator_ = 0;
    return steps;
}

namespace {
Clock& C() { return Runtime::current()->clock(); }
}  // namespace

float Time::deltaTime() {
    const Clock& c = C();
    return static_cast<float>(c.inFixedStep ? Clock::kFixedDeltaTime : c.deltaTime);
}
float Time::unscaledDeltaTime() { return static_cast<float>(C().unscaledDeltaTime); }
float Time::time() { return static_cast<float>(C().inFixedStep ? C().fixedTime : C().time); }
double Time::timeAsDouble() { return C().inFixedStep ? C().fixedTime : C().time; }
double Time::unscaledTime() { return C().unscaledTime; }
float Time::timeScale() { return C().timeScale; }
void Time::SetTimeScale(float scale) { C().timeScale = scale < 0 ? 0 : scale; }
int64_t Time::frameCount() { return C().frameCount; }
