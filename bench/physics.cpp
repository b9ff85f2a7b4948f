// One fixed step of a ride: a course of 20 fences, each with a trigger, two wings and five bars
// resting until they are hit, and one kinematic horse galloping through it on a ground box.
//   CleanRound     the horse takes off at the gallop's approach point of every fence and clears it
//   KnockingRound  the horse takes off too early (1.4 times the approach distance) and knocks the
//                  top bar of every fence, which brings the bars below down with it; the course is
//                  built afresh (untimed) after each lap
// Reported: time per step (one frame holding one fixed step: FixedUpdate, the physics step and its
// callbacks) and heap allocations per step, counted by the replaced global operator new below.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/horse.h"
#include "platform/objects.h"
#include "platform/physics.h"
#include "platform/runtime.h"

namespace {
uint64_t g_allocations = 0;
}

// The replacements pair new with malloc and delete with free; GCC cannot see that pairing across
// inlined library code and would warn on every delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    ++g_allocations;
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

constexpr int kFences = 20;
constexpr float kFirstFence = 20.0f;
constexpr float kSpacing = 16.0f;
constexpr float kLapEnd = kFirstFence + kSpacing * kFences;
constexpr float kGallopApproach = 5.5f;

// What a fence and its bars do with their callbacks, in the cheapest form.
class Tally : public Component {
public:
    int entries = 0, contacts = 0;
    void OnTriggerEnter(Collider&) override { ++entries; }
    void OnCollisionEnter(const Collision&) override { ++contacts; }
};

// Takes off at the approach point of the next fence, and starts a new lap at the end of the course.
class Pilot : public Component {
public:
    float takeOff = kGallopApproach;
    int next = 0;
    int laps = 0;
    void Update() override {
        Locomotion* loco = GetComponent<Locomotion>();
        const float z = transform().position().z;
        if (next < kFences) {
            const float fence = kFirstFence + kSpacing * static_cast<float>(next);
            if (z >= fence - takeOff) loco->Jump();
            if (z > fence) ++next;
        }
        if (z > kLapEnd && !loco->isAirborne()) {
            transform().SetPosition({0, 0, 0});
            next = 0;
            ++laps;
        }
    }
};

GameObject* Box(const std::string& name, Vector3 at, Vector3 size, Transform* parent = nullptr, bool trigger = false) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetPosition(at);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return go;
}

std::vector<GameObject*> BuildCourse() {
    std::vector<GameObject*> fences;
    for (int i = 0; i < kFences; ++i) {
        const float z = kFirstFence + kSpacing * static_cast<float>(i);
        GameObject* fence = Box("fence", {0, 2.5f, z}, {4, 5, 0.6f}, nullptr, true);
        fence->AddComponent<Tally>();
        Box("wingL", {-2, 0.8f, z}, {0.3f, 1.6f, 0.3f}, &fence->transform());
        Box("wingR", {2, 0.8f, z}, {0.3f, 1.6f, 0.3f}, &fence->transform());
        for (int b = 0; b < 5; ++b) {
            GameObject* bar = Box("bar", {0, 0.25f + 0.25f * static_cast<float>(b), z}, {3.6f, 0.1f, 0.1f}, &fence->transform());
            bar->AddComponent<Rigidbody>()->fallOnFirstContact = true;
            bar->AddComponent<Tally>();
        }
        fences.push_back(fence);
    }
    return fences;
}

struct Ride {
    Runtime rt;
    PhysicsWorld world;
    GameObject* horse = nullptr;
    Pilot* pilot = nullptr;
    std::vector<GameObject*> fences;

    explicit Ride(float takeOff) {
        rt.AddService(&world);
        Box("ground", {0, -0.5f, kLapEnd / 2}, {40, 1, kLapEnd + 40});
        fences = BuildCourse();
        horse = GameObject::Create("horse");
        horse->SetTag("Animal");
        horse->AddComponent<BoxCollider>()->size = {0.6f, 1.6f, 1.6f};
        horse->GetComponent<BoxCollider>()->center = {0, 0.8f, 0};
        auto* loco = horse->AddComponent<Locomotion>();
        loco->steering.SetValue({0, 1});
        loco->SetGear(4, true);
        pilot = horse->AddComponent<Pilot>();
        pilot->takeOff = takeOff;
    }
    void Rebuild() {
        for (GameObject* f : fences) Object::Destroy(f);
        rt.Frame(0);  // the destroys happen at the end of a frame
        fences = BuildCourse();
    }
};

void Report(benchmark::State& state, uint64_t allocations) {
    state.counters["allocs_per_step"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_CleanRound(benchmark::State& state) {
    Ride ride(kGallopApproach);
    while (ride.pilot->laps < 1) ride.rt.Frame(0.02);  // warm: every pair met once, arrays grown
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = g_allocations;
        ride.rt.Frame(0.02);
        allocations += g_allocations - before;
    }
    Report(state, allocations);
}
BENCHMARK(BM_CleanRound)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_KnockingRound(benchmark::State& state) {
    Ride ride(1.4f * kGallopApproach);
    while (ride.pilot->laps < 1) ride.rt.Frame(0.02);
    ride.Rebuild();
    int lap = ride.pilot->laps;
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = g_allocations;
        ride.rt.Frame(0.02);
        allocations += g_allocations - before;
        if (ride.pilot->laps != lap) {
            state.PauseTiming();
            ride.Rebuild();
            lap = ride.pilot->laps;
            state.ResumeTiming();
        }
    }
    Report(state, allocations);
}
BENCHMARK(BM_KnockingRound)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
