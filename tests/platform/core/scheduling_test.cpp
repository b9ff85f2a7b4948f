// Delayed and repeating calls, and coroutines, against a clock stepped by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/coroutine.h"
#include "platform/objects.h"
#include "platform/runtime.h"
#include "platform/scenes.h"

namespace {

struct Recorder : Component {
    std::vector<std::string> calls;
    std::vector<double> times;
    void A() { Hit("A"); }
    void B() { Hit("B"); }
    void Tick() { Hit("Tick"); }
    void CancelSelf() {
        Hit("CancelSelf");
        CancelInvoke(&Recorder::CancelSelf);
    }
    void Hit(const char* what) {
        calls.emplace_back(what);
        times.push_back(Time::timeAsDouble());
    }

    Routine Sequence() {
        Hit("begin");
        co_await WaitForSeconds{0.5f};
        Hit("scaled");
        co_await WaitForSecondsRealtime{0.5f};
        Hit("real");
        co_await NextFrame{};
        Hit("next");
        co_await EndOfFrame{};
        Hit("end");
    }
    Routine Forever() {
        for (;;) {
            co_await NextFrame{};
            Hit("loop");
        }
    }
};

class Scheduling : public ::testing::Test {
protected:
    Runtime rt;
    Recorder* r = GameObject::Create("r")->AddComponent<Recorder>();
    void Run(int frames, double dt) {
        for (int i = 0; i < frames; ++i) rt.Frame(dt);
    }
};

TEST_F(Scheduling, InvokeRunsOnceAtItsDueTimeInScaledTime) {
    r->Invoke(&Recorder::A, 0.5f);
    Run(24, 0.02);  // 0.48 s
    EXPECT_TRUE(r->calls.empty());
    Run(1, 0.02);
    ASSERT_EQ(r->calls.size(), 1u);
    EXPECT_NEAR(r->times[0], 0.5, 1e-9);
    Run(50, 0.02);
    EXPECT_EQ(r->calls.size(), 1u);
}

// Two calls due at the same moment, whose due times are sums of different frame times: the one
// scheduled first runs first, at every frame rate.
class SameMoment : public ::testing::TestWithParam<int> {};

TEST_P(SameMoment, CallsDueTogetherRunInTheOrderTheyWereScheduled) {
    const double dt = 1.0 / GetParam();
    for (int seconds = 1; seconds <= 4; ++seconds) {
        Runtime rt;
        Recorder* r = GameObject::Create("r")->AddComponent<Recorder>();
        r->InvokeRepeating(&Recorder::Tick, 1.0f, 1.0f);
        const int half = static_cast<int>(std::lround((seconds - 0.5) * GetParam()));
        for (int i = 0; i < half; ++i) rt.Frame(dt);
        r->Invoke(&Recorder::A, 0.5f);  // due with the tick at `seconds`
        while (r->calls.size() < static_cast<size_t>(seconds) + 1) rt.Frame(dt);
        EXPECT_EQ(r->calls.back(), "A") << seconds << " s at " << GetParam() << " frames a second";
        EXPECT_EQ(r->calls[r->calls.size() - 2], "Tick") << seconds << " s at " << GetParam() << " frames a second";
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, SameMoment, ::testing::Values(30, 50, 60, 100, 120, 144, 240));

TEST_F(Scheduling, AnIntervalOfZeroRunsOnceAFrame) {
    r->InvokeRepeating(&Recorder::Tick, 0.0f, 0.0f);
    Run(5, 0.02);
    EXPECT_EQ(r->calls.size(), 5u);
}

TEST_F(Scheduling, TimeScaleZeroHoldsDelayedCalls) {
    r->Invoke(&Recorder::A, 0.1f);
    Time::SetTimeScale(0);
    Run(100, 0.02);
    EXPECT_TRUE(r->calls.empty());
    Time::SetTimeScale(1);
    Run(5, 0.02);
    EXPECT_EQ(r->calls.size(), 1u);
}

TEST_F(Scheduling, RepeatingCallCatchesUpEveryDueTimeInOrder) {
    r->InvokeRepeating(&Recorder::Tick, 1.0f, 1.0f);
    r->Invoke(&Recorder::A, 1.5f);
    // One long frame (capped at a third of a second of scaled time) cannot cover two seconds, so use
    // many: 2.5 s in frames of 0.25 s.
    Run(10, 0.25);
    EXPECT_EQ(r->calls, (std::vector<std::string>{"Tick", "A", "Tick"}));
    EXPECT_NEAR(r->times[0], 1.0, 1e-9);
    EXPECT_NEAR(r->times[2], 2.0, 1e-9);
}

TEST_F(Scheduling, OneFrameSpanningSeveralDueTimesRunsEachInDueOrder) {
    r->InvokeRepeating(&Recorder::Tick, 0.1f, 0.1f);
    r->Invoke(&Recorder::A, 0.25f);
    r->Invoke(&Recorder::B, 0.15f);
    Run(1, 0.3);  // due: Tick .1, B .15, Tick .2, A .25, Tick .3
    EXPECT_EQ(r->calls, (std::vector<std::string>{"Tick", "B", "Tick", "A", "Tick"}));
}

TEST_F(Scheduling, CancelByMethodLeavesOthers) {
    r->InvokeRepeating(&Recorder::Tick, 0.1f, 0.1f);
    r->Invoke(&Recorder::A, 0.2f);
    EXPECT_TRUE(r->IsInvoking(&Recorder::Tick));
    r->CancelInvoke(&Recorder::Tick);
    EXPECT_FALSE(r->IsInvoking(&Recorder::Tick));
    EXPECT_TRUE(r->IsInvoking(&Recorder::A));
    Run(20, 0.02);
    EXPECT_EQ(r->calls, (std::vector<std::string>{"A"}));
    r->InvokeRepeating(&Recorder::CancelSelf, 0, 0.1f);
    Run(20, 0.02);
    EXPECT_EQ(r->calls, (std::vector<std::string>{"A", "CancelSelf"}));
    r->Invoke(&Recorder::A, 0.1f);
    r->Invoke(&Recorder::B, 0.1f);
    r->CancelInvoke();
    Run(20, 0.02);
    EXPECT_EQ(r->calls.size(), 2u);
}

TEST_F(Scheduling, DestroyedComponentsCallsNeverRun) {
    r->Invoke(&Recorder::A, 0.1f);
    r->InvokeRepeating(&Recorder::Tick, 0.1f, 0.1f);
    Object::Destroy(r->gameObject());
    Run(1, 0.02);  // gone at the end of this frame
    Recorder* other = GameObject::Create("o")->AddComponent<Recorder>();
    other->Invoke(&Recorder::B, 0.1f);
    Run(20, 0.02);
    EXPECT_EQ(other->calls, (std::vector<std::string>{"B"}));
}

TEST_F(Scheduling, CoroutineWaitsForEachKind) {
    r->StartCoroutine(r->Sequence());
    EXPECT_EQ(r->calls, (std::vector<std::string>{"begin"}));  // runs at once to its first wait
    Run(24, 0.02);
    EXPECT_EQ(r->calls.size(), 1u);
    Run(1, 0.02);  // 0.5 s of scaled time
    EXPECT_EQ(r->calls.back(), "scaled");
    Time::SetTimeScale(0);  // real-time waits go on while the game is frozen
    Run(24, 0.02);
    EXPECT_EQ(r->calls.back(), "scaled");
    Run(1, 0.02);
    EXPECT_EQ(r->calls.back(), "real");
    Run(1, 0.02);
    EXPECT_EQ(r->calls, (std::vector<std::string>{"begin", "scaled", "real", "next", "end"}));
}

TEST_F(Scheduling, CoroutinesStopWhenTheirObjectIsDeactivatedOrStopped) {
    auto h = r->StartCoroutine(r->Forever());
    Run(3, 0.02);
    EXPECT_EQ(r->calls.size(), 3u);
    r->gameObject()->SetActive(false);
    r->gameObject()->SetActive(true);
    Run(3, 0.02);
    EXPECT_EQ(r->calls.size(), 3u);
    h = r->StartCoroutine(r->Forever());
    Run(2, 0.02);
    r->StopCoroutine(h);
    Run(2, 0.02);
    EXPECT_EQ(r->calls.size(), 5u);
    r->StartCoroutine(r->Forever());
    r->StartCoroutine(r->Forever());
    Run(1, 0.02);
    r->StopAllCoroutines();
    Run(2, 0.02);
    EXPECT_EQ(r->calls.size(), 7u);
    EXPECT_EQ(rt.runningCoroutines(), 0u);
}

TEST_F(Scheduling, FixedStepsFollowScaledTime) {
    struct Fixed : Component {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto* f = GameObject::Create("f")->AddComponent<Fixed>();
    rt.Frame(0.02);  // the first frame starts it; its steps ran before the start step
    f->steps = 0;
    Run(1, 0.1);
    EXPECT_EQ(f->steps, 5);
    Run(1, 1.0);  // capped at a third of a second: 16 steps, 0.0133 s carried over
    EXPECT_EQ(f->steps, 21);
    Time::SetTimeScale(0);
    Run(10, 0.1);
    EXPECT_EQ(f->steps, 21);
    EXPECT_NEAR(Time::deltaTime(), 0.0, 1e-12);
    Time::SetTimeScale(0.5f);
    Run(1, 0.04);
    EXPECT_NEAR(Time::deltaTime(), 0.02, 1e-7);
}

}  // namespace
