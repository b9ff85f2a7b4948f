#include "app/ride_report.h"

#include <algorithm>
#include <cstdio>

#include "app/autopilot.h"
#include "app/human_rider.h"
#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "levelplay/level_complete_ui.h"
#include "levelplay/level_fail_ui.h"
#include "online/gpgs_manager.h"
#include "platform/scenes.h"
#include "progression/cash_bank.h"
#include "progression/level_progress.h"
#include "shell/scene_loader.h"
#include "shell/scene_names.h"

namespace {
// Long enough for any scene load to switch over.
constexpr int kLoadFrames = 30;
// After the result panel: frames for the leaderboard to answer the post.
constexpr int kAnswerFrames = 10;

std::string MinutesSeconds(int seconds) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
    return buf;
}

bool RunUntil(GameSetup& game, long long maxFrames, long long& frames, bool (*done)()) {
    for (long long i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        game.Frame(RideReport::kFrameTime);
        ++frames;
    }
    return done();
}

bool InScene(const char* name) { return SceneManager::activeSceneName() == name; }

bool ResultShown() {
    GameUI* ui = GameUI::instance;
    if (!ui) return false;
    return (ui->levelCompleteUI && ui->levelCompleteUI->gameObject()->activeSelf()) ||
           (ui->levelFailUI && ui->levelFailUI->gameObject()->activeSelf());
}
}  // namespace

std::optional<RideResult> RideReport::Ride(GameSetup& game, int chapter, int level, const RideOptions& options,
                                           std::string& error) {
    const CourseSpec* course = game.data().courses.ForLevel(level, error);
    if (!course) return std::nullopt;

    RideResult r;
    r.chapter = chapter;
    r.level = level;
    r.courseName = course->name;
    r.timeAllowed = course->time;
    r.allowedPenalties = course->allowedPenalties;
    r.hurdles = static_cast<int>(course->hurdles.size());

    // As a player would: from the home menu, with the level chosen there.
    long long frames = 0;
    if (!InScene(scene_names::kHome)) {
        SceneLoader::LoadScene(scene_names::kHome);
        RunUntil(game, kLoadFrames, frames, [] { return InScene(scene_names::kHome); });
    }
    GameManager::ChapterNo = chapter;
    GameManager::LevelNo = level;
    SceneLoader::LoadScene(scene_names::kPlay);
    if (!RunUntil(game, kLoadFrames, frames, [] { return InScene(scene_names::kPlay); })) {
        error = "the ride scene did not load";
        return std::nullopt;
    }
    if (options.humanSeed) {
        auto* human = GameObject::Create("HumanRider")->AddComponent<HumanRider>();
        human->seed = *options.humanSeed;
        human->reactionScale = options.reactionScale;
    } else {
        auto* pilot = GameObject::Create("Autopilot")->AddComponent<Autopilot>();
        pilot->jump = options.jump;
        pilot->cruiseGear = options.gear;
        pilot->turnGear = std::min(options.gear, pilot->turnGear);
    }

    const int balanceBefore = CashBank::AccountBalance();
    const int reportsBefore = game.reports().reports;
    // The countdown ends every started ride; the margin covers the result panel's delay.
    const long long limit = options.maxFrames.value_or(static_cast<long long>(course->time + 30) * 60);
    r.ended = RunUntil(game, limit, frames, ResultShown);
    for (int i = 0; i < kAnswerFrames && r.ended; ++i, ++frames) game.Frame(kFrameTime);
    r.frames = frames;

    if (GameManager* gm = GameManager::instance) {
        r.timeTaken = course->time - gm->remainingTime;
        r.penalties = gm->penalties;
        r.hurdlesJudged = gm->hurdlesCrossed;
        r.pickups = gm->collectedCash / 100;
    }
    GameUI* ui = GameUI::instance;
    r.completed = r.ended && ui && ui->levelCompleteUI && ui->levelCompleteUI->gameObject()->activeSelf();
    r.balance = CashBank::AccountBalance();
    r.cashEarned = r.balance - balanceBefore;
    r.saved = !game.store().HasUnsavedChanges();
    if (!r.saved) r.notSavedReason = game.store().unsavedReason();

    const ReportOutcome& out = game.reports();
    if (!r.completed)
        r.leaderboard = "nothing posted (only a won ride posts)";
    else if (!GPGSManager::isAuthenticated())
        r.leaderboard = "not posted: not signed in to the leaderboard";
    else if (out.reports == reportsBefore)
        r.leaderboard = "not posted";
    else if (out.answers < out.reports)
        r.leaderboard = "score " + std::to_string(r.balance) + " posted, no answer yet";
    else
        r.leaderboard = "score " + std::to_string(out.lastScore) +
                        (out.lastSuccess ? " posted and accepted" : " posted and refused");
    return r;
}

std::vector<RideResult> RideReport::RideAll(GameSetup& game, const RideOptions& options, std::string& error) {
    std::vector<RideResult> rides;
    const int courses = static_cast<int>(game.data().courses.courses.size());
    for (;;) {
        const int won = LevelProgress::Won();
        const int next = won + 1;
        if (next > LevelProgress::kLast) break;
        const auto [chapter, level] = LevelProgress::At(next);
        if (level > courses) break;  // the shipped courses end before the chapter does
        auto r = Ride(game, chapter, level, options, error);
        if (!r) break;
        rides.push_back(*r);
        if (!r->completed || !r->saved) break;
    }
    return rides;
}

std::string RideReport::Format(const RideResult& r) {
    std::string s = "Chapter " + std::to_string(r.chapter) + ", level " + std::to_string(r.level);
    if (!r.courseName.empty()) s += " (" + r.courseName + ")";
    s += ": " + std::string(!r.ended ? "did not end" : (r.completed ? "COMPLETE" : "FAILED")) + "\n";
    s += "  time taken    " + MinutesSeconds(r.timeTaken) + " of " + MinutesSeconds(r.timeAllowed) + "\n";
    s += "  penalties     " + std::to_string(r.penalties) + " (" + std::to_string(r.allowedPenalties) + " allowed)\n";
    s += "  hurdles       " + std::to_string(r.hurdlesJudged) + " of " + std::to_string(r.hurdles) + " judged\n";
    s += "  pick-ups      " + std::to_string(r.pickups) + "\n";
    s += "  cash earned   " + std::to_string(r.cashEarned) + "\n";
    s += "  cash balance  " + std::to_string(r.balance) + "\n";
    s += "  leaderboard   " + r.leaderboard + "\n";
    if (!r.saved)
        s += "  PROGRESS NOT SAVED: what this ride won is lost when the game ends" +
             (r.notSavedReason.empty() ? std::string() : " (" + r.notSavedReason + ")") + "\n";
    return s;
}
