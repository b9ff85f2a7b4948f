#pragma once
// Everything the game needs to run, built in one place: the runtime with its frame services
// (input, UI events, physics, the sound's clock, the game services), the settings store in the
// player's data folder, the local leaderboard, the shipped configuration and the scenes.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/gameservices.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/runtime.h"
#include "platform/store.h"
#include "platform/ui_event_system.h"
#include "platform/web.h"
#include "scenes/game_scenes.h"

class SceneArt;

// What the last score report answered, as the leaderboard client told it. The game itself ignores
// the answer; the ride report shows it.
struct ReportOutcome {
    int reports = 0;          // reports asked for
    int answers = 0;          // reports answered
    bool lastSuccess = false;
    long long lastScore = 0;
};

class GameSetup {
public:
    struct Settings {
        std::optional<std::string> dataDir;      // --data-dir; else the environment, see ResolveDataFolder
        std::optional<std::string> gameDataDir;  // where courses.json and friends are; found when empty
        int screenWidth = 1280;
        int screenHeight = 720;
        // A sound card pulls the mix and so moves it on; without one the frame clock has to.
        bool soundDevice = false;
        // The game turns them on (unless --offline); tests and benchmarks stay off the network.
        // The configuration's "webRequests": false turns them off as well.
        bool webRequests = false;
    };

    enum class Fault { BadData, FolderInUse };
    // On a fault (bad data file, no shipped data folder, a data folder that another running game
    // holds) returns null with a message in `error` and the kind in `fault`.
    static std::unique_ptr<GameSetup> Create(const Settings& settings, std::string& error, Fault* fault = nullptr);
    ~GameSetup();
    GameSetup(const GameSetup&) = delete;
    GameSetup& operator=(const GameSetup&) = delete;

    // The shipped data folder: $CLEARROUND_GAME_DATA, else a "data" folder beside the executable or
    // up to two levels above it, else the source tree's. A folder the user named is used as it is
    // (its files are checked when they load), never passed over for another. Empty, with a message
    // in `error`, when none of the others holds the courses; `source` tells where it came from.
    static std::filesystem::path FindGameDataFolder(std::string& error, std::string* source = nullptr);

    Runtime runtime;
    InputSystem input;
    EventSystem events{&input};
    PhysicsWorld physics;

    const std::filesystem::path& dataFolder() const { return dataFolder_; }
    SettingsStore& store() const { return *store_; }
    const GameData& data() const { return data_; }
    const ReportOutcome& reports() const { return *reports_; }
    GameServicesClient* leaderboard() const { return services_.get(); }
    // One frame of exactly `dt` seconds.
    void Frame(double dt) { runtime.Frame(dt); }
    // Dresses the scenes built from now on with their art, as the window does (once, however often
    // it is asked): a headless player who sees the screen needs the things the screen would show.
    // The art is the game's for as long as it runs: the quality setting applies to it.
    SceneArt& DressScenes();

private:
    GameSetup() = default;
    class Housekeeping;

    std::filesystem::path dataFolder_;
    GameData data_;
    // Declared before the store, so it is let go after the store has closed.
    std::unique_ptr<DataFolderLock> folderLock_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<GameServicesClient> services_;
    std::unique_ptr<WebBackend> web_;
    std::shared_ptr<ReportOutcome> reports_ = std::make_shared<ReportOutcome>();
    std::unique_ptr<Housekeeping> housekeeping_;
    std::shared_ptr<SceneArt> art_;
};
