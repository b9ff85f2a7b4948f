#pragma once
// What the benchmarks of the whole game share: the clocks they read, and a game set up headless on a
// data folder of its own (removed with it), as the app sets one up, with the home scene loaded.
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/game_setup.h"
#include "platform/log.h"
#include "platform/scenes.h"

namespace bench {

inline double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

inline double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class Game {
public:
    // `tag` names the benchmark in the folder's name and in the line a failed set-up prints;
    // `beforeHome` prepares the fresh game (its store, say) before the home scene is loaded.
    explicit Game(const std::string& tag, const std::function<void(GameSetup&)>& beforeHome = {}) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("clearround-" + tag + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return;
        }
        dir_ = pattern;
        Log::SetEchoToStderr(false);
        GameSetup::Settings s;
        s.dataDir = dir_.string();
        std::string error;
        game_ = GameSetup::Create(s, error);
        if (!game_) {
            std::fprintf(stderr, "bench_%s: %s\n", tag.c_str(), error.c_str());
            return;
        }
        if (beforeHome) beforeHome(*game_);
        SceneManager::LoadSceneNow("Home");
    }
    ~Game() {
        game_.reset();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool ok() const { return game_ != nullptr; }
    GameSetup& operator*() const { return *game_; }
    GameSetup* operator->() const { return game_.get(); }

private:
    std::filesystem::path dir_;
    std::unique_ptr<GameSetup> game_;
};

}  // namespace bench
