// The simulated human (keys only, reaction delays of 0.18 to 0.30 s, small seeded errors of aim and
// timing) rides every shipped course with 20 seeds, then again with its reaction delays doubled,
// and the table of wins per course is printed. A course a person should be able to win shows most
// of its 20 won; the doubled delay loses some, or the game would be trivial. Figures are read by
// people, never asserted. --seeds N rides N seeds; --course K rides only course K.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/game_setup.h"
#include "bench_game.h"
#include "app/ride_report.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "progression/stored_keys.h"

namespace {
struct Tally {
    int won = 0;
    int penalties = 0;
    int timeTaken = 0;
};

Tally RideSeeds(GameSetup& game, int course, int seeds, float reactionScale) {
    Tally t;
    for (int seed = 1; seed <= seeds; ++seed) {
        RideOptions options;
        options.humanSeed = static_cast<uint32_t>(seed);
        options.reactionScale = reactionScale;
        std::string error;
        const auto r = RideReport::Ride(game, 1, course, options, error);
        if (!r) {
            std::fprintf(stderr, "bench_human_rides: %s\n", error.c_str());
            std::exit(1);
        }
        if (r->completed) {
            ++t.won;
            t.timeTaken += r->timeTaken;
        }
        t.penalties += r->penalties;
    }
    return t;
}
}  // namespace

int main(int argc, char** argv) {
    int seeds = 20, only = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seeds") == 0) seeds = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--course") == 0) only = std::atoi(argv[i + 1]);
    }
    bench::Game game("human_rides");
    if (!game.ok()) return 1;
    const int courses = static_cast<int>(game->data().courses.courses.size());
    std::printf("Simulated human, %d seeds a course: rides won (mean penalties a ride, mean time of a win)\n", seeds);
    std::printf("%-4s %-20s %-26s %-26s\n", "lvl", "course", "reaction 0.18-0.30 s", "doubled 0.36-0.60 s");
    for (int course = 1; course <= courses; ++course) {
        if (only && course != only) continue;
        const Tally normal = RideSeeds(*game, course, seeds, 1.0f);
        const Tally slow = RideSeeds(*game, course, seeds, 2.0f);
        auto cell = [seeds](const Tally& t) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%2d/%d (%.2f, %.1f s)", t.won, seeds,
                          static_cast<double>(t.penalties) / seeds, t.won ? static_cast<double>(t.timeTaken) / t.won : 0.0);
            return std::string(buf);
        };
        std::printf("%-4d %-20s %-26s %-26s\n", course, game->data().courses.courses[static_cast<size_t>(course - 1)].name.c_str(),
                    cell(normal).c_str(), cell(slow).c_str());
        std::fflush(stdout);
    }
    return 0;
}
