// The home scene headless, as the game sets it up: what a steady frame of the menu and the stable
// costs in game code (CPU time, heap allocations), and how long the scene switches Home -> PlayScene
// -> Home take by themselves, from the request to the new scene's first frame, without the loading
// screen's minimum. Figures are read by people, never asserted.
#include <benchmark/benchmark.h>


#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "app/game_setup.h"
#include "bench_game.h"
#include "common/stored_keys.h"
#include "levelplay/game_manager.h"
#include "platform/scenes.h"
#include "platform/store.h"

namespace {
constexpr double kFrame = 1.0 / 60.0;

// A fresh data folder with the tutorial seen, the home scene loaded and the start-up overlay closed.
class Game {
public:
    Game()
        : game_("home", [](GameSetup& g) {
              g.store().SetInt(StoredKeys::kTutorial, 1);
              g.store().Save();
          }) {
        if (!game_.ok()) return;
        for (int i = 0; i < 180; ++i) game_->Frame(kFrame);  // past the overlay and the title's fade
    }
    bool ok() const { return game_.ok(); }
    void Frame() { game_->Frame(kFrame); }

    // Milliseconds from the request until the first frame of `scene` has run.
    double Switch(const char* scene) {
        const double start = bench::WallSeconds();
        auto op = SceneManager::LoadSceneAsync(scene);
        op->allowSceneActivation = true;
        int frames = 0;
        while (SceneManager::activeSceneName() != scene && frames < 600) {
            game_->Frame(kFrame);
            ++frames;
        }
        game_->Frame(kFrame);
        return (bench::WallSeconds() - start) * 1000.0;
    }

private:
    bench::Game game_;
};

// One 60 Hz frame of the main menu over the stable: the idle horse and rider, the menu's widgets.
void BM_HomeFrame(benchmark::State& state) {
    Game game;
    if (!game.ok()) {
        state.SkipWithError("the game did not set up");
        return;
    }
    if (SceneManager::activeSceneName() != "Home") {
        state.SkipWithError("the home scene did not come up");
        return;
    }
    const long long allocs0 = g_allocations.load();
    const double cpu0 = bench::CpuSeconds();
    long long frames = 0, allocatingFrames = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        game.Frame();
        if (g_allocations.load(std::memory_order_relaxed) != before) ++allocatingFrames;
        ++frames;
    }
    const double cpu = bench::CpuSeconds() - cpu0;
    state.counters["cpu_us_per_frame"] = cpu / static_cast<double>(frames) * 1e6;
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - allocs0) / static_cast<double>(frames);
    // Offline, the version check asks again every 3 s of the frame clock (180 frames) and that
    // request allocates; every other frame should allocate nothing.
    state.counters["allocating_frames_per_180"] =
        static_cast<double>(allocatingFrames) * 180.0 / static_cast<double>(frames);
}
BENCHMARK(BM_HomeFrame)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// Home -> PlayScene -> Home, each switch timed on its own.
void BM_HomeRideHome(benchmark::State& state) {
    Game game;
    if (!game.ok()) {
        state.SkipWithError("the game did not set up");
        return;
    }
    double toRide = 0, toHome = 0, worst = 0;
    int runs = 0;
    for (auto _ : state) {
        GameManager::ChapterNo = 1;
        GameManager::LevelNo = 1;
        const double a = game.Switch("PlayScene");
        const double b = game.Switch("Home");
        if (SceneManager::activeSceneName() != "Home") {
            state.SkipWithError("the switch back home did not happen");
            return;
        }
        toRide += a;
        toHome += b;
        worst = std::max({worst, a, b});
        ++runs;
    }
    state.counters["to_ride_ms"] = toRide / runs;
    state.counters["to_home_ms"] = toHome / runs;
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_HomeRideHome)->Iterations(10)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
