// The simulated human that sees only the screen rides every shipped course with 20 seeds in three
// ways: with the steering help, without it, and with the help but its reaction delays doubled. A
// table per course gives the rides won, the penalties a ride and the winning times (median and
// range), and the last lines hold the figures against what a course laid for people should give.
// Figures are read by people, never asserted.
//   --seeds N   seeds a course and way (20)
//   --course K  only course K
//   --jobs J    courses ridden at once, each in a process of its own (1)
//   --each      also a line for every ride, on stderr
//   --way W     only the W-th way (1 help on, 2 help off, 3 doubled reactions)

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "app/ride_report.h"
#include "bench_game.h"
#include "riding/steering_help.h"

namespace {
struct Way {
    const char* name;
    bool help;
    float reactionScale;
};
constexpr Way kWays[] = {
    {"steering help on", true, 1.0f},
    {"steering help off", false, 1.0f},
    {"reaction doubled, help on", true, 2.0f},
};
constexpr int kWayCount = 3;
bool each = false;
int onlyWay = 0;

struct Tally {
    int won = 0;
    int rides = 0;
    int penalties = 0;
    std::vector<int> times;  // of the won rides, seconds
};

struct CourseResult {
    int course = 0;
    std::string name;
    int time = 0;
    Tally ways[kWayCount];
};

Tally RideSeeds(GameSetup& game, int course, int seeds, const Way& way) {
    Tally t;
    SteeringHelp::forThisRun = way.help;
    for (int seed = 1; seed <= seeds; ++seed) {
        RideOptions options;
        options.humanSeed = static_cast<uint32_t>(seed);
        options.reactionScale = way.reactionScale;
        std::string error;
        const auto r = RideReport::Ride(game, 1, course, options, error);
        if (!r) {
            std::fprintf(stderr, "bench_human_rides: %s\n", error.c_str());
            std::exit(1);
        }
        ++t.rides;
        if (each)
            std::fprintf(stderr, "course %d %s seed %d: %s, %d penalties, %d of %d judged, %d s\n", course, way.name, seed,
                         r->completed ? "won" : "lost", r->penalties, r->hurdlesJudged, r->hurdles, r->timeTaken);
        if (r->completed) {
            ++t.won;
            t.times.push_back(r->timeTaken);
        }
        t.penalties += r->penalties;
    }
    SteeringHelp::forThisRun.reset();
    std::sort(t.times.begin(), t.times.end());
    return t;
}

// One course in every way, written as one line of numbers.
std::string RideCourse(int course, int seeds) {
    bench::Game game("human_rides");
    if (!game.ok()) std::exit(1);
    const auto& laid = game->data().courses.courses[static_cast<size_t>(course - 1)];
    std::string line = std::to_string(course) + " " + std::to_string(laid.time);
    for (int w = 0; w < kWayCount; ++w) {
        const Tally t = onlyWay && onlyWay != w + 1 ? Tally{} : RideSeeds(*game, course, seeds, kWays[w]);
        line += " | " + std::to_string(t.won) + " " + std::to_string(t.rides) + " " + std::to_string(t.penalties);
        for (int s : t.times) {
            line += ' ';
            line += std::to_string(s);
        }
    }
    return line + " | " + laid.name + "\n";
}

CourseResult Parse(const std::string& line) {
    CourseResult r;
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t bar; (bar = line.find(" | ", at)) != std::string::npos; at = bar + 3) parts.push_back(line.substr(at, bar - at));
    parts.push_back(line.substr(at));
    std::sscanf(parts[0].c_str(), "%d %d", &r.course, &r.time);
    for (int w = 0; w < kWayCount && w + 1 < static_cast<int>(parts.size()); ++w) {
        Tally& t = r.ways[w];
        char* p = parts[static_cast<size_t>(w + 1)].data();
        t.won = static_cast<int>(std::strtol(p, &p, 10));
        t.rides = static_cast<int>(std::strtol(p, &p, 10));
        t.penalties = static_cast<int>(std::strtol(p, &p, 10));
        for (char* end = p;; p = end) {
            const long v = std::strtol(p, &end, 10);
            if (end == p) break;
            t.times.push_back(static_cast<int>(v));
        }
    }
    r.name = parts.back();
    while (!r.name.empty() && r.name.back() == '\n') r.name.pop_back();
    return r;
}

std::string MinSec(int seconds) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
    return buf;
}

std::string Times(const Tally& t) {
    if (t.times.empty()) return "-";
    const size_t n = t.times.size();
    const int median = n % 2 ? t.times[n / 2] : (t.times[n / 2 - 1] + t.times[n / 2]) / 2;
    return MinSec(median) + " (" + MinSec(t.times.front()) + " to " + MinSec(t.times.back()) + ")";
}
}  // namespace

int main(int argc, char** argv) {
    int seeds = 20, only = 0, jobs = 1;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (std::strcmp(argv[i], "--each") == 0) each = true;
        else if (value && std::strcmp(argv[i], "--seeds") == 0) seeds = std::atoi(argv[++i]);
        else if (value && std::strcmp(argv[i], "--course") == 0) only = std::atoi(argv[++i]);
        else if (value && std::strcmp(argv[i], "--way") == 0) onlyWay = std::atoi(argv[++i]);
        else if (value && std::strcmp(argv[i], "--jobs") == 0) jobs = std::max(1, std::atoi(argv[++i]));
    }
    int courses = 0;
    {
        bench::Game game("human_rides");
        if (!game.ok()) return 1;
        courses = static_cast<int>(game->data().courses.courses.size());
    }
    std::vector<int> todo;
    for (int c = 1; c <= courses; ++c)
        if (!only || c == only) todo.push_back(c);

    // Each course in a process of its own: the game's state is the process's.
    struct Worker {
        pid_t pid;
        int fd;
    };
    std::vector<Worker> running;
    std::vector<CourseResult> results;
    auto reap = [&](Worker w) {
        std::string text;
        char buf[4096];
        for (ssize_t k; (k = read(w.fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(k));
        close(w.fd);
        int status = 0;
        waitpid(w.pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) {
            std::fprintf(stderr, "bench_human_rides: a course's rides failed\n");
            std::exit(1);
        }
        results.push_back(Parse(text));
    };
    std::printf("The screen-only human, %d seeds a course and way (reaction 0.18-0.30 s, doubled 0.36-0.60 s)\n", seeds);
    std::fflush(stdout);
    for (int course : todo) {
        if (static_cast<int>(running.size()) >= jobs) {
            reap(running.front());
            running.erase(running.begin());
        }
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            close(fds[0]);
            const std::string line = RideCourse(course, seeds);
            const bool written = write(fds[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
            close(fds[1]);
            _exit(written ? 0 : 1);
        }
        close(fds[1]);
        running.push_back({pid, fds[0]});
    }
    for (const Worker& w : running) reap(w);
    std::sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.course < b.course; });

    for (const CourseResult& r : results) {
        std::printf("\nLevel %d, %s (time allowed %s)\n", r.course, r.name.c_str(), MinSec(r.time).c_str());
        std::printf("  %-28s %-7s %-15s %s\n", "way", "won", "penalties/ride", "winning time: median (range)");
        for (int w = 0; w < kWayCount; ++w) {
            const Tally& t = r.ways[w];
            char won[16];
            std::snprintf(won, sizeof won, "%d/%d", t.won, t.rides);
            std::printf("  %-28s %-7s %-15.2f %s\n", kWays[w].name, won,
                        t.rides ? static_cast<double>(t.penalties) / t.rides : 0.0, Times(t).c_str());
        }
    }
    // Against the marks of a course laid for people.
    auto wonIn = [&](int w, int course) {
        for (const CourseResult& r : results)
            if (r.course == course) return r.ways[w].won;
        return -1;
    };
    int worstOn = seeds, worstOff = seeds, slowLost = 0;
    for (const CourseResult& r : results) {
        worstOn = std::min(worstOn, r.ways[0].won);
        worstOff = std::min(worstOff, r.ways[1].won);
        slowLost += r.ways[2].rides - r.ways[2].won;
    }
    std::printf("\nHelp on: level 1 %d/%d (mark 19/20), the worst course %d/%d (mark 16/20)\n", wonIn(0, 1), seeds, worstOn, seeds);
    std::printf("Help off: level 1 %d/%d (mark 16/20), the worst course %d/%d (mark 10/20)\n", wonIn(1, 1), seeds, worstOff, seeds);
    std::printf("Reaction doubled: level 1 %d/%d (mark 8/20), rides lost over all courses %d (mark: at least 1)\n", wonIn(2, 1),
                seeds, slowLost);
    return 0;
}
