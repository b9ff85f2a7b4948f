// Clear Round: plays in a window where there is a display, and otherwise rides headless with the
// autopilot and prints a ride report.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/board_listing.h"
#include "app/game_setup.h"
#include "app/level_lock.h"
#include "app/options.h"
#include "app/ride_report.h"
#include "app/window/windowed.h"
#include "common/level_progress.h"
#include "platform/log.h"
#include "riding/steering_help.h"

namespace {

int RideHeadless(const Options& options) {
    std::string error;
    GameSetup::Settings settings;
    settings.dataDir = options.dataDir;
    settings.webRequests = !options.offline;
    GameSetup::Fault fault{};
    auto game = GameSetup::Create(settings, error, &fault);
    if (!game) {
        std::fprintf(stderr, "clearround: %s\n", error.c_str());
        return fault == GameSetup::Fault::FolderInUse ? kExitFolderInUse : kExitBadData;
    }
    std::printf("Data folder: %s\n", game->dataFolder().string().c_str());
    if (options.leaderboard) {
        std::fputs(BoardListing::Show(*game).c_str(), stdout);
        return kExitOk;
    }
    if (options.screenshot) std::printf("A headless ride draws nothing: --screenshot needs the windowed game.\n");

    std::fputs(RideReport::PlayerSummary(*game).c_str(), stdout);
    RideOptions ride;
    ride.throughMenu = true;
    if (options.frames) ride.maxFrames = *options.frames;
    if (options.human) ride.humanSeed = static_cast<uint32_t>(options.seed.value_or(1));
    std::vector<RideResult> rides;
    if (options.all) {
        rides = RideReport::RideAll(*game, ride, error);
        if (rides.empty() && error.empty()) std::printf("Every level with a course is won already; nothing to ride.\n");
    } else {
        // Without a choice, the next level to play.
        const LevelPosition next = LevelProgress::Next();
        const int chapter = options.chapter.value_or(options.level ? 1 : next.chapter);
        const int level = options.level.value_or(options.chapter ? 1 : next.level);
        // The command line opens no more than the menu does.
        if (!LevelProgress::IsOpen(chapter, level)) {
            std::fputs(LockedLevelText(chapter, level).c_str(), stdout);
            return kExitBadArguments;
        }
        if (auto r = RideReport::Ride(*game, chapter, level, ride, error)) rides.push_back(*r);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "clearround: %s\n", error.c_str());
        return kExitBadData;
    }
    bool allEnded = true;
    bool allSaved = true;
    for (const RideResult& r : rides) {
        std::fputs(RideReport::Format(r).c_str(), stdout);
        allEnded = allEnded && r.ended;
        allSaved = allSaved && r.saved;
    }
    if (!allSaved) {
        std::fprintf(stderr, "clearround: progress was not saved\n");
        return kExitNotSaved;
    }
    if (!allEnded) {
        std::fprintf(stderr, "clearround: the ride was stopped before it ended\n");
        return kExitRideDidNotEnd;
    }
    return kExitOk;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "clearround: %s\n%s", error.c_str(), UsageText());
        return kExitBadArguments;
    }
    if (options->help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    // The jump guide logs its gear on every frame, many a second: without --verbose only error lines
    // reach the terminal, where information lines would bury the report and anything worth reading.
    Log::SetEchoErrorsOnly(!options->verbose);
    SteeringHelp::forThisRun = options->steeringHelp;
    if (!options->headless && !options->leaderboard) {
        // A desktop session, or an offscreen video driver asked for by name (screenshots without a
        // display).
        if (DisplayAvailable()) {
            return RunWindowed(*options);
        } else {
            std::printf("No display found ($DISPLAY and $WAYLAND_DISPLAY are unset): riding headless with the "
                        "autopilot.\nTo play in a window, run clearround from a desktop session.\n");
        }
    }
    return RideHeadless(*options);
}
