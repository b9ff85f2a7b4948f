// Per-frame cost of the riding aids: the steering joystick's publish step, the ride camera's
// physics step and the waypoint runner's distance check. Figures are read by people, never asserted.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "common/stored_keys.h"
#include "levelplay/j_way_point.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/store.h"
#include "platform/ui_build.h"
#include "platform/ui_canvas.h"
#include "platform/ui_image.h"
#include "common/stored_keys.h"
#include "riding/camera_target.h"
#include "riding/jai_horse.h"
#include "riding/smooth_follow.h"
#include "riding/steering_joystick.h"

namespace {

template <class F>
void CountAllocations(benchmark::State& state, F&& step) {
    const long long before = g_allocations.load();
    long long n = 0;
    for (auto _ : state) {
        step();
        ++n;
    }
    state.counters["allocs_per_step"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(n);
}

// Tilt mode: one value write and three raises with a listener each.
void BM_JoystickUpdate(benchmark::State& state) {
    Runtime rt;
    InputSystem input;
    rt.AddService(&input);
    Screen::SetSize(1280, 720);
    Store::SetInt(StoredKeys::kUseAccelerometer, StoredKeys::kPresenceValue);
    auto* canvas = UiBuild::Canvas("canvas");
    auto* bg = UiBuild::Panel(canvas, "joystick", UiAnchors::Center(), {0, 0}, {600, 100});
    UiBuild::Panel(bg, "knob", UiAnchors::Center(), {0, 0}, {60, 60});
    auto* joy = bg->gameObject()->AddComponent<SteeringJoystick>();
    float sink = 0;
    joy->OnAxisChange.AddListener([&](Vector2 v) { sink += v.x; });
    joy->OnXAxisChange.AddListener([&](float f) { sink += f; });
    joy->OnYAxisChange.AddListener([&](float f) { sink += f; });
    input.SetAcceleration({0.3f, 0, -1});
    rt.Frame(0.02);
    CountAllocations(state, [&] { joy->Update(); });
    benchmark::DoNotOptimize(sink);
    Store::DeleteKey(StoredKeys::kUseAccelerometer);
}
BENCHMARK(BM_JoystickUpdate);

void BM_SmoothFollowStep(benchmark::State& state) {
    Runtime rt;
    auto* horse = GameObject::Create("horse");
    horse->transform().SetEulerAngles({0, 40, 0});
    horse->AddComponent<CameraTarget>();
    auto* follow = GameObject::Create("camera")->AddComponent<SmoothFollow>();
    for (int i = 0; i < 3; ++i) rt.Frame(0.02);  // started and holding its target
    CountAllocations(state, [&] { follow->FixedUpdate(); });
}
BENCHMARK(BM_SmoothFollowStep);

// Walking towards a waypoint that is never reached.
void BM_WaypointRunnerUpdate(benchmark::State& state) {
    Runtime rt;
    auto* point = GameObject::Create("waypoint");
    point->transform().SetPosition({0, 0, 100});
    auto* runner = GameObject::Create("horse")->AddComponent<JAIHorse>();
    runner->wayPoint = point->AddComponent<JWayPoint>();
    rt.Frame(0.02);
    CountAllocations(state, [&] { runner->Update(); });
}
BENCHMARK(BM_WaypointRunnerUpdate);

}  // namespace

BENCHMARK_MAIN();
