// Clear Round in a web page: the windowed game on the canvas, one frame a browser animation frame.
// The page's script (web/pre.js) turns the address's query into the command line (?autopilot,
// ?level=2, ...), mounts the player's folder from IndexedDB and reports what the game tells it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/first_scene.h"
#include "app/game_setup.h"
#include "app/options.h"
#include "app/ride_report.h"
#include "app/web/screen_inventory.h"
#include "app/window/autopilot_placement.h"
#include "common/level_progress.h"
#include "common/scene_names.h"
#include "common/stored_keys.h"
#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "levelplay/level_complete_ui.h"
#include "levelplay/level_fail_ui.h"
#include "platform/device.h"
#include "platform/emscripten/browser_page.h"
#include "platform/emscripten/browser_storage.h"
#include "platform/gl/gl_renderer.h"
#include "platform/horse.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/sdl/game_window.h"
#include "platform/store.h"
#include "progression/cash_bank.h"
#include "riding/steering_joystick.h"
#include "scenes/scene_art.h"

namespace {
bool InScene(const char* name) { return SceneManager::activeSceneName() == name; }

bool ResultShown(bool* won) {
    GameUI* ui = GameUI::instance;
    if (!ui) return false;
    const bool complete = ui->levelCompleteUI && ui->levelCompleteUI->gameObject()->activeSelf();
    const bool failed = ui->levelFailUI && ui->levelFailUI->gameObject()->activeSelf();
    *won = complete;
    return complete || failed;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

// The game and what the page learns of it, kept across the browser's animation frames.
struct WebGame {
    Options options;
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<GameSetup> game;
    std::unique_ptr<AutopilotPlacement> pilot;
    double last = 0;
    long long frame = 0;

    // Flushes of the player's folder to IndexedDB: one begun after every save that wrote.
    std::uint64_t flushedCommits = 0;
    int flushWanted = 0;  // the flush that holds the last save (its number among those begun)

    // The ride under way and its result, once shown.
    bool inRide = false;
    const GameManager* rideManager = nullptr;  // a restart builds a new one in the same scene
    bool resultShown = false;
    int resultFrames = 0;  // frames since the result panel came up
    bool reported = false;
    int balanceBefore = 0;
    int reportsBefore = 0;
    RideResult ride;

    // Frame times of the ride, in milliseconds: frame to frame, and the game's own work in it.
    std::vector<double> frameMs, gameMs, drawMs;

    void Frame();
    void FollowRide();
    void PublishState();
};

WebGame* g_web = nullptr;

void WebGame::Frame() {
    for (int n = BrowserPage::TakeBackPresses(); n > 0; --n) {
        // The browser's back button goes back a panel, as the phone's back key does.
        game->input.QueueKeyDown(KeyCode::Escape);
        game->input.QueueKeyUp(KeyCode::Escape);
    }
    window->PumpEvents(game->input);
    const double now = GameWindow::Seconds();
    const double dt = now - last;
    last = now;
    renderer->SetDrawableSize(window->drawableWidth(), window->drawableHeight());
    const double before = GameWindow::Seconds();
    game->Frame(dt);
    const double call = GameWindow::Seconds() - before;
    if (++frame == 1) BrowserPage::FirstFrameShown();
    pilot->AfterFrame();
    window->Present();
    if (InScene(scene_names::kPlay) && frame > 2 && resultShown == false && inRide) {
        frameMs.push_back(dt * 1000.0);
        gameMs.push_back((call - renderer->stats().drawSeconds) * 1000.0);
        drawMs.push_back(renderer->stats().drawSeconds * 1000.0);
    }

    // Every save that wrote is copied to IndexedDB; the report waits for the copy.
    if (game->store().commits() != flushedCommits) {
        flushedCommits = game->store().commits();
        BrowserStorage::Flush();
        flushWanted = BrowserStorage::flushesBegun();
    }
    FollowRide();
    if (frame % 10 == 0 || reported) PublishState();
    // Quitting (the home menu's Quit, or the back key there) cannot close the browser's tab: the
    // game stops, and the page says so once the last save is in IndexedDB.
    if (game->runtime.quitRequested()) {
        PublishState();
        BrowserPage::Stop(game->store().HasUnsavedChanges() ? game->store().unsavedReason() : std::string());
    }
}

void WebGame::FollowRide() {
    const bool inPlay = InScene(scene_names::kPlay);
    if (inPlay && (!inRide || GameManager::instance != rideManager)) {
        inRide = true;
        rideManager = GameManager::instance;
        resultShown = reported = false;
        resultFrames = 0;
        balanceBefore = CashBank::AccountBalance();
        reportsBefore = game->reports().reports;
        ride = RideResult{};
        ride.chapter = GameManager::ChapterNo;
        ride.level = GameManager::LevelNo;
        frameMs.clear();
        gameMs.clear();
        drawMs.clear();
        BrowserPage::SetReport("Riding chapter " + std::to_string(ride.chapter) + ", level " +
                               std::to_string(ride.level) + " ...");
    }
    if (!inPlay) {
        inRide = false;
        return;
    }
    bool won = false;
    if (!resultShown && ResultShown(&won)) {
        resultShown = true;
        ride.ended = true;
        ride.completed = won;
        if (GameManager* gm = GameManager::instance) {
            std::string error;
            if (const CourseSpec* course = game->data().courses.ForLevel(ride.level, error)) {
                ride.courseName = course->name;
                ride.timeAllowed = course->time;
                ride.allowedPenalties = course->allowedPenalties;
                ride.hurdles = static_cast<int>(course->hurdles.size());
                ride.timeTaken = course->time - gm->remainingTime;
            }
            ride.penalties = gm->penalties;
            ride.hurdlesJudged = gm->hurdlesCrossed;
            ride.pickups = gm->collectedCash / 100;
        }
    }
    if (!resultShown || reported) return;
    // The result is reported once what its panel saved is in IndexedDB, or once it is plain that it
    // is not: the store could not save it, or the copy to IndexedDB failed.
    const bool saveFailed = game->store().HasUnsavedChanges();
    if (++resultFrames < 3 || (!saveFailed && BrowserStorage::flushesEnded() < flushWanted)) return;
    reported = true;
    ride.balance = CashBank::AccountBalance();
    ride.cashEarned = ride.balance - balanceBefore;
    ride.saved = !saveFailed && BrowserStorage::lastError().empty();
    ride.notSavedReason = saveFailed ? game->store().unsavedReason() : BrowserStorage::lastError();
    const ReportOutcome& out = game->reports();
    if (!ride.completed)
        ride.leaderboard = "nothing posted (only a won ride posts)";
    else if (out.reports == reportsBefore)
        ride.leaderboard = "not posted";
    else if (out.answers < out.reports)
        ride.leaderboard = "score " + std::to_string(ride.balance) + " posted, no answer yet";
    else
        ride.leaderboard = "score " + std::to_string(out.lastScore) + (out.lastSuccess ? " posted and accepted" : " posted and refused");
    std::string text = RideReport::Format(ride);
    if (ride.saved) text += "  Progress saved in this browser.\n";
    text += RideReport::PlayerSummary(*game);
    BrowserPage::SetReport(text);
    std::printf("%s", text.c_str());
}

void WebGame::PublishState() {
    // The steering the horse is given and where it heads, for the page's tilt test.
    float steer = 0, heading = 0;
    int gear = 0;
    if (const SteeringJoystick* j = FindObjectOfType<SteeringJoystick>()) steer = j->axisValue.Value().x;
    if (const Locomotion* l = FindObjectOfType<Locomotion>()) {
        heading = l->transform().eulerAngles().y;
        gear = l->currentSpeedIndex();
    }
    const float ratio = BrowserPage::width() > 0
                            ? static_cast<float>(window->drawableWidth()) / static_cast<float>(BrowserPage::width())
                            : 1.0f;
    char buf[768];
    std::snprintf(buf, sizeof buf,
                  "{\"frame\":%lld,\"scene\":\"%s\",\"cash\":%d,\"won\":%d,\"tiltX\":%.3f,\"width\":%d,\"height\":%d,"
                  "\"rideFrames\":%zu,\"frameMedianMs\":%.2f,\"frameP99Ms\":%.2f,\"gameMedianMs\":%.3f,"
                  "\"gameP99Ms\":%.3f,\"reported\":%s,\"flushesEnded\":%d,\"steer\":%.3f,\"heading\":%.2f,"
                  "\"tiltSteering\":%s,\"drawMedianMs\":%.3f,\"gear\":%d,\"screen\":",
                  frame, SceneManager::activeSceneName().c_str(), CashBank::AccountBalance(), LevelProgress::Won(),
                  Input::acceleration().x, window->drawableWidth(), window->drawableHeight(), frameMs.size(),
                  Percentile(frameMs, 0.5), Percentile(frameMs, 0.99), Percentile(gameMs, 0.5),
                  Percentile(gameMs, 0.99), reported ? "true" : "false", BrowserStorage::flushesEnded(), steer, heading,
                  Store::HasKey(StoredKeys::kUseAccelerometer) ? "true" : "false", Percentile(drawMs, 0.5), gear);
    BrowserPage::SetState(buf + ScreenInventory::Json(ratio) + "}");
}

void OneFrame() { g_web->Frame(); }

int Start(const std::vector<std::string>& args) {
    std::string error;
    auto options = ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "clearround: %s\n", error.c_str());
        return kExitBadArguments;
    }
    Log::SetEchoErrorsOnly(!options->verbose);
    auto web = std::make_unique<WebGame>();
    web->options = *options;

    GlRenderer::PrepareAhead();
    WindowSettings ws;
    ws.title = "Clear Round";
    ws.width = std::max(320, BrowserPage::width());
    ws.height = std::max(240, BrowserPage::height());
    web->window = GameWindow::Open(ws, error);
    if (!web->window) {
        std::fprintf(stderr, "clearround: %s\n", error.c_str());
        return kExitFailed;
    }
    web->renderer = GlRenderer::Create(error);
    if (!web->renderer) {
        std::fprintf(stderr, "clearround: the renderer could not start: %s\n", error.c_str());
        return kExitFailed;
    }
    web->renderer->SetDrawableSize(web->window->drawableWidth(), web->window->drawableHeight());
    Log::Info("WebGL: " + web->renderer->description());

    GameSetup::Settings gs;
    gs.dataDir = options->dataDir;
    gs.webRequests = !options->offline;
    gs.screenWidth = web->window->drawableWidth();
    gs.screenHeight = web->window->drawableHeight();
    gs.soundDevice = web->window->audioRunning();
    web->game = GameSetup::Create(gs, error);
    if (!web->game) {
        std::fprintf(stderr, "clearround: %s\n", error.c_str());
        return kExitBadData;
    }
    if (const char* q = std::getenv("CLEARROUND_QUALITY"); q && *q) {
        QualitySettings::SetQualityLevel(std::atoi(q));
        Store::SetInt(StoredKeys::kQualityLevel, std::atoi(q));
        Store::Save();
    }
    SceneArt& art = web->game->DressScenes();
    web->renderer->ApplyQuality(QualitySettings::GetQualityLevel());
    QualitySettings::SetListener([r = web->renderer.get(), a = &art](int level, bool) {
        r->ApplyQuality(level);
        a->ApplyQuality(level);
    });
    web->game->runtime.AddService(web->renderer.get());
    web->window->SetFocusLostCallback([] {
        if (GameUI* ui = GameUI::instance; ui && InScene(scene_names::kPlay))
            if (!GameManager::instance || !GameManager::instance->isGameOver) ui->PauseGame();
    });
    if ((options->chapter || options->level) &&
        !LevelProgress::IsOpen(options->chapter.value_or(1), options->level.value_or(1))) {
        std::fprintf(stderr, "clearround: that level is not open yet; starting on the home menu\n");
        web->options.chapter.reset();
        web->options.level.reset();
    }
    OpenFirstScene(web->options);
    web->pilot = std::make_unique<AutopilotPlacement>(options->autopilot, options->human,
                                                      static_cast<uint32_t>(options->seed.value_or(1)));
    web->last = GameWindow::Seconds();
    g_web = web.release();  // lives as long as the page
    BrowserPage::RunFrames(OneFrame);
    return kExitOk;
}
}  // namespace

int main(int argc, char** argv) {
    const int status = Start(std::vector<std::string>(argv + 1, argv + argc));
    if (status != kExitOk) {
        BrowserPage::SetReport("The game could not start (status " + std::to_string(status) +
                               "); the browser's console says why.");
        return status;
    }
    return 0;
}
