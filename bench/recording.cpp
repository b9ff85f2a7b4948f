// What recording a round and riding beside a ghost cost at each fixed step, in a real ride scene
// (the game set up as the executable sets it up, the scenes dressed with their art):
// - BM_RecorderStep: the recorder's step while the horse moves along a winding path, less the
//   cost of moving the horse alone (BM_MoveHorseOnly); and the heap allocations over the steps.
// - BM_GhostStep: the ghost's step (the next pose of the best round decoded and shown), after a
//   won round of level 1 has been kept.
// A frame at 60 frames a second holds 0.83 fixed steps on average, so a step's cost bounds a
// frame's. "us_per_step" is in microseconds (the library appends an "s" to inverted rates).
// Figures are read by people, never asserted.
#include <benchmark/benchmark.h>

#include <cmath>

#include "alloc_counter.h"
#include "bench_game.h"
#include "app/autopilot.h"
#include "app/game_setup.h"
#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "levelplay/ghost_rider.h"
#include "levelplay/level_complete_ui.h"
#include "levelplay/ride_recorder.h"
#include "platform/horse.h"
#include "platform/scenes.h"
#include "shell/scene_loader.h"

namespace {
constexpr double kFrame = 1.0 / 60.0;
constexpr int kSteps = 6000;  // two minutes of riding: well inside a recording's room

bench::Game& TheGame() {
    static bench::Game game("recording", [](GameSetup& g) { g.DressScenes(); });
    return game;
}

void OpenRide(int level) {
    bench::Game& game = TheGame();
    if (SceneManager::activeSceneName() == "PlayScene") {
        SceneLoader::LoadScene("Home");
        while (SceneManager::activeSceneName() != "Home") game->Frame(kFrame);
    }
    GameManager::ChapterNo = 1;
    GameManager::LevelNo = level;
    SceneLoader::LoadScene("PlayScene");
    while (SceneManager::activeSceneName() != "PlayScene") game->Frame(kFrame);
}

// Opens the ride and lets the autopilot press the start button; the clock then runs.
Transform* StartedRide(int level) {
    OpenRide(level);
    bench::Game& game = TheGame();
    GameObject* pilot = GameObject::Create("Autopilot");
    pilot->AddComponent<Autopilot>();
    for (int f = 0; f < 600 && !(GameManager::instance && GameManager::instance->timerStarted()); ++f)
        game->Frame(kFrame);
    Object::Destroy(pilot);
    game->Frame(kFrame);
    return GameManager::instance ? &GameManager::instance->rider->transform() : nullptr;
}

// A winding path at a canter with a jump now and then.
void PlaceAt(Transform& horse, int i) {
    const float a = 0.01f * static_cast<float>(i);
    const float y = (i % 150) < 25 ? 1.8f * std::sin(3.14159f * static_cast<float>(i % 150) / 25.0f) : 0.0f;
    horse.SetPositionAndRotation({25 * std::sin(a) + 3 * std::sin(7 * a), y, 25 * std::cos(a)},
                                 Quaternion::Euler(0, a * 57.3f + 90.0f, 0));
}

void BM_MoveHorseOnly(benchmark::State& state) {
    Transform* horse = StartedRide(3);
    if (!horse) return state.SkipWithError("no ride");
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i) PlaceAt(*horse, i);
        benchmark::ClobberMemory();
    }
    state.counters["us_per_step"] = benchmark::Counter(static_cast<double>(kSteps) * 1e-6,
                                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveHorseOnly)->Iterations(1)->Repetitions(15)->Unit(benchmark::kMicrosecond);

void BM_RecorderStep(benchmark::State& state) {
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Transform* horse = StartedRide(3);
        RideRecorder* recorder = RideRecorder::instance;
        if (!horse || !recorder || !recorder->recording()) {
            state.SkipWithError("the recorder is not recording");
            return;
        }
        const long long before = g_allocations.load();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            PlaceAt(*horse, i);
            recorder->FixedUpdate();
        }
        state.PauseTiming();
        allocations += g_allocations.load() - before;
        if (!recorder->recording()) state.SkipWithError("the recording ran out of room");
        state.ResumeTiming();
    }
    state.counters["us_per_step"] = benchmark::Counter(static_cast<double>(kSteps) * 1e-6,
                                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / (static_cast<double>(kSteps) * state.iterations());
}
BENCHMARK(BM_RecorderStep)->Iterations(1)->Repetitions(15)->Unit(benchmark::kMicrosecond);

bool ResultShown() {
    GameUI* ui = GameUI::instance;
    return ui && ui->levelCompleteUI && ui->levelCompleteUI->gameObject()->activeSelf();
}

void BM_GhostStep(benchmark::State& state) {
    static bool won = false;
    bench::Game& game = TheGame();
    if (!won) {
        OpenRide(1);
        GameObject::Create("Autopilot")->AddComponent<Autopilot>();
        for (int f = 0; f < 60 * 200 && !ResultShown(); ++f) game->Frame(kFrame);
        for (int f = 0; f < 60; ++f) game->Frame(kFrame);
        won = ResultShown();
        if (!won) return state.SkipWithError("the autopilot did not win level 1");
    }
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StartedRide(1);
        GhostRider* ghost = FindObjectOfType<GhostRider>();
        if (!ghost || !ghost->riding()) {
            state.SkipWithError("no ghost rides");
            return;
        }
        const int n = ghost->round()->steps - 60;
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) ghost->FixedUpdate();
        state.PauseTiming();
        steps += n;
        state.ResumeTiming();
    }
    state.counters["us_per_step"] = benchmark::Counter(static_cast<double>(steps) * 1e-6 / state.iterations(),
                                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GhostStep)->Iterations(1)->Repetitions(15)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
