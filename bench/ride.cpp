// A whole autopilot ride of course 3, headless at a fixed 60 frames a second, as the game runs it:
// how fast game time goes, what a frame costs, whether a steady frame allocates, and how long the
// ride scene takes to come up from the home menu. BM_RideBesidePeer runs the peer ride scene of
// another engine in the same process run (scripts/bench_ride.sh installs it) and gives the ratio of
// its time per frame to ours. Figures are read by people, never asserted.
#include <benchmark/benchmark.h>


#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "bench_game.h"
#include "app/autopilot.h"
#include "app/game_setup.h"
#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "levelplay/level_complete_ui.h"
#include "levelplay/level_fail_ui.h"
#include "platform/scenes.h"
#include "shell/scene_loader.h"

namespace {
constexpr double kFrame = 1.0 / 60.0;
constexpr int kCourse = 3;
// Frames of plain riding: after the start and the first gear change, before the first pick-up.
constexpr int kSteadyFrom = 40;
constexpr int kSteadyTo = 130;

bool ResultShown() {
    GameUI* ui = GameUI::instance;
    return ui && ((ui->levelCompleteUI && ui->levelCompleteUI->gameObject()->activeSelf()) ||
                  (ui->levelFailUI && ui->levelFailUI->gameObject()->activeSelf()));
}

struct RideFigures {
    long long frames = 0;
    double cpu = 0, wall = 0;    // over the ride's frames
    double loadMs = 0;           // "Ride" pressed in the menu until the first ride frame has run
    long long steadyAllocs = 0;  // over the steady frames
    bool completed = false;
};

class Game {
public:
    Game() : game_("ride") {}
    bool ok() const { return game_.ok(); }

    RideFigures Ride() {
        RideFigures f;
        GameManager::ChapterNo = 1;
        GameManager::LevelNo = kCourse;
        const double loadStart = bench::WallSeconds();
        SceneLoader::LoadScene("PlayScene");
        while (SceneManager::activeSceneName() != "PlayScene") game_->Frame(kFrame);
        GameObject::Create("Autopilot")->AddComponent<Autopilot>();
        game_->Frame(kFrame);  // the first ride frame: the course is set up
        f.loadMs = (bench::WallSeconds() - loadStart) * 1000.0;

        const double cpu0 = bench::CpuSeconds(), wall0 = bench::WallSeconds();
        long long allocsAtSteady = 0;
        while (!ResultShown() && f.frames < 60 * 300) {
            if (f.frames == kSteadyFrom) allocsAtSteady = g_allocations.load();
            if (f.frames == kSteadyTo) f.steadyAllocs = g_allocations.load() - allocsAtSteady;
            game_->Frame(kFrame);
            ++f.frames;
        }
        f.cpu = bench::CpuSeconds() - cpu0;
        f.wall = bench::WallSeconds() - wall0;
        f.completed = GameUI::instance && GameUI::instance->levelCompleteUI->gameObject()->activeSelf();

        SceneLoader::LoadScene("Home");
        while (SceneManager::activeSceneName() != "Home") game_->Frame(kFrame);
        return f;
    }

private:
    bench::Game game_;
};

void BM_RideCourse3(benchmark::State& state) {
    Game game;
    if (!game.ok()) {
        state.SkipWithError("the game did not set up");
        return;
    }
    RideFigures sum;
    int rides = 0;
    for (auto _ : state) {
        const RideFigures f = game.Ride();
        sum.frames += f.frames;
        sum.cpu += f.cpu;
        sum.wall += f.wall;
        sum.loadMs += f.loadMs;
        sum.steadyAllocs += f.steadyAllocs;
        sum.completed = f.completed;
        ++rides;
    }
    const double frames = static_cast<double>(sum.frames);
    state.counters["sim_s_per_cpu_s"] = frames * kFrame / sum.cpu;
    state.counters["cpu_us_per_frame"] = sum.cpu / frames * 1e6;
    state.counters["wall_us_per_frame"] = sum.wall / frames * 1e6;
    state.counters["steady_allocs_per_frame"] =
        static_cast<double>(sum.steadyAllocs) / (static_cast<double>(kSteadyTo - kSteadyFrom) * rides);
    state.counters["load_ms"] = sum.loadMs / rides;
    state.counters["ride_frames"] = frames / rides;
    state.counters["completed"] = sum.completed ? 1 : 0;
}
BENCHMARK(BM_RideCourse3)->Iterations(5)->Unit(benchmark::kMillisecond);

// The peer prints "frames=... us_per_frame=X ..." once it has run its 7,200 frames.
double RunPeer(const std::string& folder) {
    // The folder goes into a shell command between single quotes.
    if (folder.find('\'') != std::string::npos) return -1;
    // Without its project the engine opens an empty one and runs for ever; and a peer that hangs
    // must not hold the benchmark: it gets kPeerSeconds, far beyond its 7,200 frames.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(folder) / "project.godot", ec)) return -1;
    constexpr int kPeerSeconds = 300;
    const std::string cmd = "timeout --kill-after=10 " + std::to_string(kPeerSeconds) +
                            " godot3-server --fixed-fps 60 --path '" + folder + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::array<char, 512> line{};
    double us = -1;
    while (fgets(line.data(), line.size(), p)) {
        const std::string s(line.data());
        const auto at = s.find("us_per_frame=");
        if (at != std::string::npos) us = std::atof(s.c_str() + at + 13);
    }
    pclose(p);
    return us;
}

std::string PeerFolder() {
    if (const char* env = std::getenv("CR_PEER_RIDE"); env && *env) return env;
    return (std::filesystem::path(CR_SOURCE_DIR).parent_path() / "shared" / "peers" / "godot-ride").string();
}

void BM_RideBesidePeer(benchmark::State& state) {
    if (std::system("command -v godot3-server > /dev/null 2>&1") != 0) {
        state.SkipWithError("godot3-server is not installed (scripts/bench_ride.sh installs it)");
        return;
    }
    Game game;
    if (!game.ok()) {
        state.SkipWithError("the game did not set up");
        return;
    }
    double ours = 0, peer = 0;
    int runs = 0;
    for (auto _ : state) {
        const RideFigures f = game.Ride();
        const double theirs = RunPeer(PeerFolder());
        if (theirs <= 0) {
            state.SkipWithError(("the peer in " + PeerFolder() +
                                 " printed no time per frame (no project.godot there, or it did not finish in time)")
                                    .c_str());
            return;
        }
        ours += f.wall / static_cast<double>(f.frames) * 1e6;
        peer += theirs;
        ++runs;
    }
    state.counters["ours_us_per_frame"] = ours / runs;
    state.counters["peer_us_per_frame"] = peer / runs;
    state.counters["peer_over_ours"] = peer / ours;
}
BENCHMARK(BM_RideBesidePeer)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
