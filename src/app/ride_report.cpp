/*
 * Plays rides by stepping the game frame by frame, then turns what is left in the game's globals
 * into a result and a text. Ride brings the game to the home scene, opens the level directly or
 * through a MenuPilot, puts an Autopilot or HumanRider in the play scene, and steps until a result
 * panel shows. Chapter, level, horse, rider and cash live in shared statics, so rides must follow
 * one another, never overlap. RideAll repeats Ride while each win is saved; Format and
 * PlayerSummary only build text.
 */
#include "app/ride_report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "app/autopilot.h"
#include "app/human_rider.h"
#include "app/menu_pilot.h"
#include "common/level_progress.h"
#include "common/scene_names.h"
#include "common/stored_keys.h"
#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "levelplay/level_complete_ui.h"
#include "levelplay/level_fail_ui.h"
#include "levelplay/round_sheet_text.h"
#include "online/gpgs_manager.h"
#include "platform/device.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "platform/ui_input.h"
#include "platform/ui_rect_transform.h"
#include "progression/cash_bank.h"
#include "progression/home_camera.h"
#include "progression/rider_selection.h"
#include "shell/scene_loader.h"

namespace {
// Long enough for any scene load to switch over.
constexpr int kLoadFrames = 30;
// After the result panel: frames for the leaderboard to answer the post.
constexpr int kAnswerFrames = 10;
// Long enough to wait out the start-up overlay and tap through every panel of the menu.
constexpr int kMenuFrames = 60 * 30;

// Returns the first match below t, hidden or not; the caller checks that it is on screen.
GameObject* FindIn(const Transform& t, const char* name) {
    for (Transform* c : t.children()) {
        if (c->gameObject()->name() == name) return c->gameObject();
        if (GameObject* g = FindIn(*c, name)) return g;
    }
    return nullptr;
}

// Taps a button of a panel of the running scene, as a player would, if both are on screen.
bool TapIfShown(GameSetup& game, const char* panel, const char* button) {
    Scene* scene = SceneManager::activeScene();
    GameObject* p = scene ? scene->Find(panel) : nullptr;
    GameObject* b = p && p->activeInHierarchy() ? FindIn(p->transform(), button) : nullptr;
    if (!b || !b->activeInHierarchy()) return false;
    // The named object must have a RectTransform. True means the tap was sent, not that the button
    // reacted to it.
    UiInput::TapOn(game.input, *b->GetComponent<RectTransform>());
    return true;
}
constexpr std::chrono::seconds kAnswerWait{5};

// Pads the seconds to two digits: 125 gives "2:05".
std::string MinutesSeconds(int seconds) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
    return buf;
}

// Tests done before each frame, so a condition that already holds costs none, and once more after
// the last frame. Adds to frames without resetting it, which lets one count run through all the
// stages of a ride.
bool RunUntil(GameSetup& game, long long maxFrames, long long& frames, const std::function<bool()>& done) {
    for (long long i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        game.Frame(RideReport::kFrameTime);
        ++frames;
    }
    return done();
}

bool InScene(const char* name) { return SceneManager::activeSceneName() == name; }

// Winning and losing both count as a result here; Ride tells them apart afterwards.
bool ResultShown() {
    GameUI* ui = GameUI::instance;
    if (!ui) return false;
    return (ui->levelCompleteUI && ui->levelCompleteUI->gameObject()->activeSelf()) ||
           (ui->levelFailUI && ui->levelFailUI->gameObject()->activeSelf());
}
}  // namespace

std::optional<RideResult> RideReport::Ride(GameSetup& game, int chapter, int level, const RideOptions& options,
                                           std::string& error) {
    // Looked up before anything in the game is touched, so a missing course leaves the current
    // scene as it was. The lookup uses the level alone, not the chapter.
    const CourseSpec* course = game.data().courses.ForLevel(level, error);
    if (!course) return std::nullopt;
    // The simulated human sees only the screen, so its scenes carry what a window would draw.
    if (options.humanSeed) game.DressScenes();

    RideResult r;
    r.chapter = chapter;
    r.level = level;
    r.courseName = course->name;
    r.timeAllowed = course->time;
    r.allowedPenalties = course->allowedPenalties;
    r.hurdles = static_cast<int>(course->hurdles.size());

    // As a player would: from the home menu, with the level chosen there. After a won ride the
    // menu path goes on with the complete panel's Next, which opens the level panel.
    long long frames = 0;
    // Applies when an earlier ride has left the play scene up. After a lost ride there is no
    // complete panel to tap, and the plain load of the home scene below takes over.
    if (options.throughMenu && InScene(scene_names::kPlay)) {
        // A new chapter's notice lies over the complete panel: OK first.
        if (TapIfShown(game, "ChapterUnlockedPanel", "OkButton")) RunUntil(game, 3, frames, [] { return false; });
        if (TapIfShown(game, "LevelCompletePanel", "NextButton"))
            RunUntil(game, kLoadFrames, frames, [] { return InScene(scene_names::kHome); });
    }
    // A load that does not finish in time is not reported here; the check for the play scene
    // further down catches it.
    if (!InScene(scene_names::kHome)) {
        SceneLoader::LoadScene(scene_names::kHome);
        RunUntil(game, kLoadFrames, frames, [] { return InScene(scene_names::kHome); });
    }
    if (options.throughMenu) {
        // The pilot is created in the home scene, so this must come after that scene is active.
        // Its targets are set before the next frame runs.
        auto* hands = GameObject::Create("MenuPilot")->AddComponent<MenuPilot>();
        hands->chapter = chapter;
        hands->level = level;
        hands->horse = options.horse;
        hands->rider = options.rider;
        // The pilot may be destroyed with the home scene when the ride loads, so from here on it
        // is reached only through this reference, which is tested before each use.
        const Ref<MenuPilot> watched = hands;
        // Ends when the ride scene is up, the pilot is gone or it is stuck. The limit of 1800
        // frames is 30 seconds of game time; running out of it is not an error yet, as the next
        // check allows the scene 30 more frames.
        RunUntil(game, kMenuFrames, frames, [&watched] { return InScene(scene_names::kPlay) || !watched || watched->stuck; });
        if (watched && watched->stuck) {
            error = "cannot ride chapter " + std::to_string(chapter) + ", level " + std::to_string(level) + ": " +
                    watched->why;
            return std::nullopt;
        }
    } else {
        // Set before the load is asked for, so that the play scene finds them in place.
        GameManager::ChapterNo = chapter;
        GameManager::LevelNo = level;
        SceneLoader::LoadScene(scene_names::kPlay);
    }
    // Shared by both ways in. When the menu path has already arrived, this returns at once without
    // a frame.
    if (!RunUntil(game, kLoadFrames, frames, [] { return InScene(scene_names::kPlay); })) {
        error = "the ride scene did not load";
        return std::nullopt;
    }
    const StableData& stable = game.data().stable;
    // Read only now, because the menu may have changed the choice. An index outside the stable
    // leaves the name empty, and Format then drops the line if it is the horse's.
    if (HomeCamera::horseIndex >= 0 && HomeCamera::horseIndex < static_cast<int>(stable.horses.size()))
        r.horse = stable.horses[static_cast<size_t>(HomeCamera::horseIndex)].name;
    if (RiderSelection::riderIndex >= 0 && RiderSelection::riderIndex < static_cast<int>(stable.riders.size()))
        r.rider = stable.riders[static_cast<size_t>(RiderSelection::riderIndex)].name;
    // Tests whether a seed was given, not its value, so seed 0 also picks the human.
    if (options.humanSeed) {
        auto* human = GameObject::Create("HumanRider")->AddComponent<HumanRider>();
        human->seed = *options.humanSeed;
        human->reactionScale = options.reactionScale;
    } else {
        auto* pilot = GameObject::Create("Autopilot")->AddComponent<Autopilot>();
        pilot->jump = options.jump;
        pilot->cruiseGear = options.gear;
        // Keeps turns from being ridden in a higher gear than the straights: with gear 2, a turn
        // gear of 3 becomes 2 and one of 1 stays.
        pilot->turnGear = std::min(options.gear, pilot->turnGear);
    }

    // Taken before the ride so that cash and score posts from earlier rides are not credited to
    // this one.
    const int balanceBefore = CashBank::AccountBalance();
    const int reportsBefore = game.reports().reports;
    // The countdown ends every started ride; the margin covers the result panel's delay.
    const long long limit = options.maxFrames.value_or(static_cast<long long>(course->time + 30) * 60);
    r.ended = RunUntil(game, limit, frames, ResultShown);
    // A ride cut off by the limit skips this wait and the next one, since it has no result to
    // post.
    for (int i = 0; i < kAnswerFrames && r.ended; ++i, ++frames) game.Frame(kFrameTime);
    // A shared board answers over the network, which takes real time, not frames.
    const auto answerDeadline = std::chrono::steady_clock::now() + kAnswerWait;
    // Keeps stepping frames while it waits, so that the game can take in the answer. How many are
    // added depends on the network, so r.frames can differ between otherwise equal rides.
    while (r.ended && game.reports().answers < game.reports().reports &&
           std::chrono::steady_clock::now() < answerDeadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        game.Frame(kFrameTime);
        ++frames;
    }
    r.frames = frames;

    // Without a GameManager these fields keep their defaults of zero and an empty sheet.
    if (GameManager* gm = GameManager::instance) {
        // The countdown runs downwards: 90 allowed with 35 remaining gives 55 taken.
        r.timeTaken = course->time - gm->remainingTime;
        r.penalties = gm->penalties;
        r.hurdlesJudged = gm->hurdlesCrossed;
        r.pickups = gm->collectedCash / 100;
        r.sheet = gm->sheet;
    }
    GameUI* ui = GameUI::instance;
    // ended is true for a lost ride too, so the complete panel has to be looked at as well.
    r.completed = r.ended && ui && ui->levelCompleteUI && ui->levelCompleteUI->gameObject()->activeSelf();
    r.balance = CashBank::AccountBalance();
    // The difference between two balances, so it covers whatever was paid in or out during the
    // ride and the waits after it.
    r.cashEarned = r.balance - balanceBefore;
    r.saved = !game.store().HasUnsavedChanges();
    if (!r.saved) r.notSavedReason = game.store().unsavedReason();

    // The order matters, as each case relies on the ones before being ruled out. If reports went
    // from 2 to 3 while answers is still 2, the score is posted but unanswered; once answers
    // reaches 3, lastScore and lastSuccess are used.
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
        // Read afresh on each round, so it is the win recorded by the last ride that moves the
        // loop on: with 4 won, the next is 5.
        const int won = LevelProgress::Won();
        const int next = won + 1;
        if (next > LevelProgress::kLast) break;
        const auto [chapter, level] = LevelProgress::At(next);
        if (level > courses) break;  // the shipped courses end before the chapter does
        auto r = Ride(game, chapter, level, options, error);
        // The rides finished so far are still returned, with the reason in error.
        if (!r) break;
        rides.push_back(*r);
        // Checked after the push, so the ride that ends the series is in the list. Going on after
        // a loss could ride the same level again and again, as Won might not have moved.
        if (!r->completed || !r->saved) break;
    }
    return rides;
}

std::string RideReport::Format(const RideResult& r) {
    std::string s = "Chapter " + std::to_string(r.chapter) + ", level " + std::to_string(r.level);
    if (!r.courseName.empty()) s += " (" + r.courseName + ")";
    // ended is tested first, because a ride that was cut off also has completed false and would
    // otherwise read as FAILED.
    s += ": " + std::string(!r.ended ? "did not end" : (r.completed ? "COMPLETE" : "FAILED")) + "\n";
    if (!r.horse.empty()) s += "  ridden by     " + r.rider + " on " + r.horse + "\n";
    s += "  time taken    " + MinutesSeconds(r.timeTaken) + " of " + MinutesSeconds(r.timeAllowed) + "\n";
    s += "  penalties     " + std::to_string(r.penalties) + " (" + std::to_string(r.allowedPenalties) + " allowed)\n";
    s += "  hurdles       " + std::to_string(r.hurdlesJudged) + " of " + std::to_string(r.hurdles) + " judged\n";
    for (const FenceResult& fence : r.sheet.fences) s += "    " + RoundSheetText::Line(fence) + "\n";
    s += "  pick-ups      " + std::to_string(r.pickups) + "\n";
    s += "  cash earned   " + std::to_string(r.cashEarned) + "\n";
    s += "  cash balance  " + std::to_string(r.balance) + "\n";
    s += "  leaderboard   " + r.leaderboard + "\n";
    if (!r.saved)
        s += "  PROGRESS NOT SAVED: what this ride won is lost when the game ends" +
             (r.notSavedReason.empty() ? std::string() : " (" + r.notSavedReason + ")") + "\n";
    return s;
}

std::string RideReport::PlayerSummary(const GameSetup& game) {
    const StableData& stable = game.data().stable;
    std::string owned;
    for (size_t i = 0; i < stable.riders.size(); ++i) {
        // A rider with no price is owned without a key. Keys go by position in the list, so
        // reordering the riders would change who counts as bought.
        if (stable.riders[i].price > 0 && !Store::HasKey(StoredKeys::RiderKey(static_cast<int>(i)))) continue;
        owned += (owned.empty() ? "" : ", ") + stable.riders[i].name;
    }
    // Only the presence of a key counts, not its value. Tilt wins if both keys are there, and
    // slider is what remains when neither is.
    const char* steering = Store::HasKey(StoredKeys::kUseAccelerometer) ? "tilt"
                           : Store::HasKey(StoredKeys::kUseButtons)     ? "buttons"
                                                                        : "slider";
    const int quality = Store::GetInt(StoredKeys::kQualityLevel, StoredKeys::kQualityLevelDefault);
    // Any value other than 0 and 1 reads as high.
    const char* qualityName = quality == 0 ? "low" : quality == 1 ? "medium" : "high";
    auto onOff = [](const char* key) {
        // Exactly -1 or less is off; -0.5 is still on.
        return Store::GetFloat(key, StoredKeys::kVolumeDefault) > -1.0f ? "on" : "off";
    };
    std::string s = "Player: " + std::to_string(LevelProgress::Won()) + " of " + std::to_string(LevelProgress::kLast) +
                    " levels won, cash " + std::to_string(CashBank::AccountBalance()) + "\n";
    s += "  riders owned  " + owned + "\n";
    s += "  tutorial      " + std::string(Store::HasKey(StoredKeys::kTutorial) ? "seen" : "not seen yet") + "\n";
    s += "  settings      steering " + std::string(steering) + ", graphics " + qualityName + ", music " +
         onOff(StoredKeys::kVolMusic) + ", effects " + onOff(StoredKeys::kVolSfx) + "\n";
    return s;
}
