#include "app/game_setup.h"

#include "platform/files.h"

#include <unistd.h>

#include <array>
#include <cstdlib>

#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "levelplay/navigation_guide.h"
#include "online/gpgs_manager.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/log.h"
#include "progression/home_camera.h"
#include "progression/rider_selection.h"
#include "scenes/scene_art.h"
#include "shell/audio_manager.h"
#include "shell/game_config.h"
#include "shell/scene_loader.h"

namespace fs = std::filesystem;

namespace {
// Wraps the real client so the ride report can tell what the leaderboard answered (the game's own
// callback ignores it).
class RecordingClient : public GameServicesClient {
public:
    RecordingClient(std::unique_ptr<GameServicesClient> inner, std::shared_ptr<ReportOutcome> out)
        : inner_(std::move(inner)), out_(std::move(out)) {}

    bool IsAuthenticated() const override { return inner_->IsAuthenticated(); }
    void Authenticate(AuthenticateCallback done) override { inner_->Authenticate(std::move(done)); }
    void LoadScores(std::string id, LeaderboardStart start, int rows, LeaderboardCollection collection,
                    LeaderboardTimeSpan span, ScoresCallback done) override {
        inner_->LoadScores(std::move(id), start, rows, collection, span, std::move(done));
    }
    void LoadUsers(std::vector<std::string> ids, UsersCallback done) override {
        inner_->LoadUsers(std::move(ids), std::move(done));
    }
    std::string GetUserDisplayName() const override { return inner_->GetUserDisplayName(); }
    void ReportScore(int64_t score, std::string id, ReportCallback done) override {
        ++out_->reports;
        inner_->ReportScore(score, std::move(id), [out = out_, score, done = std::move(done)](bool ok) {
            ++out->answers;
            out->lastSuccess = ok;
            out->lastScore = score;
            done(ok);
        });
    }
    void Poll() override { inner_->Poll(); }

private:
    std::unique_ptr<GameServicesClient> inner_;
    std::shared_ptr<ReportOutcome> out_;
};

fs::path ExecutableFolder() {
    std::array<char, 4096> buf{};
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    return fs::path(std::string(buf.data(), static_cast<size_t>(n))).parent_path();
}

}  // namespace

// Once a frame, after everything else: moves silent sound on by the frame's real time (a sound
// card does that itself) and delivers the leaderboard's answers.
class GameSetup::Housekeeping : public FrameService {
public:
    Housekeeping(GameServicesClient* services, bool soundDevice) : services_(services), soundDevice_(soundDevice) {}
    void OnEndOfFrame() override {
        if (!soundDevice_) AudioEngine::Get().Advance(Time::unscaledDeltaTime());
        if (services_) services_->Poll();
    }

private:
    GameServicesClient* services_;
    bool soundDevice_;
};

fs::path GameSetup::FindGameDataFolder(std::string& error, std::string* source) {
    if (const char* env = std::getenv("CLEARROUND_GAME_DATA"); env && *env) {
        if (source) *source = "CLEARROUND_GAME_DATA";
        return env;
    }
    std::vector<fs::path> candidates;
    const fs::path exe = ExecutableFolder();
    if (!exe.empty()) {
        candidates.push_back(exe / "data");
        candidates.push_back(exe.parent_path() / "data");
        candidates.push_back(exe.parent_path().parent_path() / "data");
    }
    candidates.push_back(fs::path(CR_SOURCE_DIR) / "data");
    std::error_code ec;
    for (const fs::path& c : candidates)
        if (fs::is_regular_file(c / CourseData::kFileName, ec)) {
            if (source) *source = c == candidates.back() ? "the source tree" : "beside the executable";
            return c;
        }
    error = "cannot find the game's data folder (with courses.json); set CLEARROUND_GAME_DATA";
    return {};
}

std::unique_ptr<GameSetup> GameSetup::Create(const Settings& settings, std::string& error, Fault* fault) {
    if (fault) *fault = Fault::BadData;
    // First of all, so that a game refused here has touched nothing of the one running.
    const fs::path dataFolder = ResolveDataFolder(settings.dataDir);
    std::unique_ptr<DataFolderLock> lock;
    std::string lockError;
    switch (DataFolderLock::Acquire(dataFolder, lock, lockError)) {
        case DataFolderLock::Result::Held: break;
        case DataFolderLock::Result::InUse:
            error = lockError;
            if (fault) *fault = Fault::FolderInUse;
            return nullptr;
        case DataFolderLock::Result::Unavailable:
            Log::Error("ERROR: " + lockError);  // the store says next whether the folder works at all
            break;
    }
    std::unique_ptr<GameSetup> g(new GameSetup());
    g->dataFolder_ = dataFolder;
    g->folderLock_ = std::move(lock);
    ResetGameStatics();  // every setup starts as a launch of the app does

    std::string source = "the set-up";
    const fs::path gameData =
        settings.gameDataDir ? fs::path(*settings.gameDataDir) : FindGameDataFolder(error, &source);
    if (gameData.empty()) return nullptr;
    std::error_code ec;
    if (!fs::is_directory(gameData, ec)) {
        error = "the game's data folder " + gameData.string() + " (from " + source + ") " +
                (fs::exists(gameData, ec) ? "is not a folder" : "does not exist");
        return nullptr;
    }
    Log::Info("Game data folder: " + gameData.string() + " (from " + source + ")");
    auto data = LoadGameData(gameData, error);
    if (!data) return nullptr;
    g->data_ = std::move(*data);
    // The configuration has built-in defaults that keep the game going; a bad file is still worth a line.
    std::string configError;
    if (!GameConfig::Load(gameData / GameConfig::kFileName, configError)) Log::Error("ERROR: " + configError);
    GameConfig::ApplyIdentity();

    g->store_ = SettingsStore::Open(g->dataFolder_);
    Store::Install(g->store_.get());
    DataFiles::Install(g->dataFolder_);
    const std::string boardServer = GameConfig::LeaderboardServer();
    std::unique_ptr<GameServicesClient> board =
        boardServer.empty() ? MakeLocalLeaderboard(g->dataFolder_, DefaultLocalPlayerName())
                            : MakeServiceLeaderboard(g->dataFolder_, boardServer, DefaultLocalPlayerName());
    if (!boardServer.empty()) Log::Info("Leaderboard: the shared board at " + boardServer);
    g->services_ = std::make_unique<RecordingClient>(std::move(board), g->reports_);
    GameServices::Install(g->services_.get());

    // Without a backend every web request fails at once as a network error.
#ifdef __EMSCRIPTEN__
    if (settings.webRequests && GameConfig::Get().webRequests) g->web_ = MakeFetchWebBackend();
#else
    if (settings.webRequests && GameConfig::Get().webRequests) g->web_ = MakeCurlWebBackend();
#endif
    Web::Install(g->web_.get());
    Web::SetOffline(false);

    Screen::SetSize(settings.screenWidth, settings.screenHeight);
    g->input.SetScreenSize(settings.screenWidth, settings.screenHeight);
    g->housekeeping_ = std::make_unique<Housekeeping>(g->services_.get(), settings.soundDevice);
    g->runtime.AddService(&g->input);
    g->runtime.AddService(&Web::Service());
    g->runtime.AddService(&g->events);
    g->runtime.AddService(&g->physics);
    g->runtime.AddService(g->housekeeping_.get());
    Time::SetTimeScale(1.0f);
    AudioEngine::Get().SetPaused(false);

    RegisterGameScenes(g->data_);
    GPGSManager::SignIn();
    return g;
}

GameSetup::~GameSetup() {
    // The scenes go first, while the store, the services and the physics world still live: a
    // component that saves in its OnDisable saves to the player's file, not to a throwaway store.
    runtime.UnloadAllScenes();
    runtime.RemoveService(housekeeping_.get());
    runtime.RemoveService(&Web::Service());
    Web::Install(nullptr);
    GameServices::Install(nullptr);
    Store::Install(nullptr);
    DataFiles::Install({});
    ResetGameStatics();  // every setup starts as a launch of the app does
}

SceneArt& GameSetup::DressScenes() {
    if (!art_) art_ = SceneArt::Install(runtime, &data_.stable);
    return *art_;
}
