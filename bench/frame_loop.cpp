// Cost of the frame loop: components with a trivial Update, and pending delayed calls plus waiting
// coroutines. Figures are read by people, never asserted.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "platform/coroutine.h"
#include "platform/objects.h"
#include "platform/runtime.h"

namespace {

// Measures what one frame costs with many updating components, with nothing in the scene, and with
// a large backlog of delayed calls and coroutines. Each benchmark builds its own Runtime before
// creating objects, then times Frame with a fixed 1/60 s step. Two of them also divide the growth
// of the shared allocation counter by the frames run.
struct Ticker : Component {
    int ticks = 0;
    void Update() override { ++ticks; }
    void Noop() {}
    Routine Wait() {
        // At 1/60 s a frame this wait needs 6e10 frames, so the coroutine stays pending throughout
        // a run.
        for (;;) co_await WaitForSeconds{1.0e9f};
    }
    Routine EveryFrame() {
        for (;;) co_await NextFrame{};
    }
};

void BM_UpdateComponents(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Runtime rt;
    for (int i = 0; i < n; ++i) GameObject::Create("t")->AddComponent<Ticker>();
    // Allocations made in these first frames stay out of the figure, because the counter is read
    // only afterwards.
    for (int i = 0; i < 3; ++i) rt.Frame(1.0 / 60);
    const long long before = g_allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        rt.Frame(1.0 / 60);
        ++frames;
    }
    const long long allocs = g_allocations.load() - before;
    // Rate plus invert gives seconds per component update: 100 frames of 10,000 components in 5 ms
    // give 5e-9, printed as 5n.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(frames) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_UpdateComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

// An empty frame, for the fixed cost that the per-component figure includes.
void BM_EmptyFrame(benchmark::State& state) {
    Runtime rt;
    for (auto _ : state) rt.Frame(1.0 / 60);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kNanosecond);

void BM_PendingCallsAndCoroutines(benchmark::State& state) {
    Runtime rt;
    auto* go = GameObject::Create("host");
    for (int i = 0; i < 100; ++i) {
        auto* t = GameObject::Create("t")->AddComponent<Ticker>();
        // Floats near 1e9 are 64 apart, so the 100 delays round to three values: 1e9, 1e9 + 64 and
        // 1e9 + 128.
        for (int k = 0; k < 100; ++k) t->Invoke(&Ticker::Noop, 1.0e9f + static_cast<float>(k));  // 10,000 pending
    }
    auto* host = go->AddComponent<Ticker>();
    for (int i = 0; i < 900; ++i) host->StartCoroutine(host->Wait());        // waiting on time
    for (int i = 0; i < 100; ++i) host->StartCoroutine(host->EveryFrame());  // resumed every frame
    for (int i = 0; i < 3; ++i) rt.Frame(1.0 / 60);
    // Read after set-up and warm-up, so creating the calls and coroutines is not counted.
    const long long before = g_allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        rt.Frame(1.0 / 60);
        ++frames;
    }
    state.counters["pending_invokes"] = static_cast<double>(rt.pendingInvokes());
    state.counters["coroutines"] = static_cast<double>(rt.runningCoroutines());
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_PendingCallsAndCoroutines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
