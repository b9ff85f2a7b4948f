/*
 * Collects per-frame timings in memory and summarises them by percentile at the end. Begin sets
 * the wall and CPU starting marks, and each FrameShown measures from the previous marks and then
 * moves them, so Begin has to come first. Print sorts copies of the samples, leaving the collected
 * order alone. Process start, CPU time and core count are read through Linux interfaces.
 */
#include "app/window/frame_statistics.h"

#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "common/scene_names.h"
#include "platform/gl/gl_renderer.h"
#include "platform/log.h"

namespace {
// Seconds since this process was started, from the kernel's record of its start.
double SecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The process name sits in parentheses and may itself hold spaces or ')', so only the last ')'
    // marks its end.
    const size_t close = text.rfind(')');
    std::ifstream up("/proc/uptime");
    double uptime = 0;
    up >> uptime;
    if (close == std::string::npos || uptime <= 0) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    // After the name come the state (field 3) and then fields 4..; the start time is field 22.
    unsigned long long startTicks = 0;
    for (int f = 3; f <= 22 && rest >> field; ++f)
        if (f == 22) startTicks = std::stoull(field);
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    // With an uptime of 5000.0 s, 499950 start ticks and 100 ticks a second, the process is 0.5 s
    // old.
    return uptime - static_cast<double>(startTicks) / ticks;
}

// CPU time of the whole process, the renderer's worker threads included: on a busy machine it
// says more about the cost of a frame than the wall clock does.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The cores this process may run on (taskset narrows them), not all the machine has.
long CoresToRunOn() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return sysconf(_SC_NPROCESSORS_ONLN);
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Rounds to the nearest rank without interpolating: four values at p 0.5 give 0.5 * 3 + 0.5 =
    // 2, the third smallest.
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}
}  // namespace

bool FrameStatistics::Wanted() { return std::getenv("CLEARROUND_FRAME_STATS") != nullptr; }

const char* FrameStatistics::MeasuredScene() {
    const char* wanted = std::getenv("CLEARROUND_FRAME_STATS");
    // A value other than exactly "home" selects the play scene, as does an unset variable.
    return wanted && std::string_view(wanted) == "home" ? scene_names::kHome : scene_names::kPlay;
}

void FrameStatistics::Begin(double now) {
    frameStart_ = now;
    cpuStart_ = ProcessCpuSeconds();
}

void FrameStatistics::FirstFrameDrawn() {
    const double s = SecondsSinceProcessStart();
    firstFrameMs_ = s * 1000.0;
    if (s >= 0) Log::Info("First frame drawn " + std::to_string(static_cast<int>(s * 1000)) + " ms after start");
}

void FrameStatistics::FrameShown(double now, bool measured, double gameCallSeconds, const FrameStats& draw) {
    const double cpu = ProcessCpuSeconds();
    if (measured) {
        cpu_.push_back((cpu - cpuStart_) * 1000.0);
        frame_.push_back((now - frameStart_) * 1000.0);
        draw_.push_back(draw.drawSeconds * 1000.0);
        calls_.push_back(draw.drawCalls);
        meshes_.push_back(draw.meshesDrawn);
        // Drawing happens inside the game call, so its time is taken out to leave the game's own
        // work.
        game_.push_back((gameCallSeconds - draw.drawSeconds) * 1000.0);
        if (draw.uiLayerDrawn) ++widgetsRedrawn_;
    }
    // The marks move on for unmeasured frames too; otherwise the first measured one would be
    // charged with all the time before it.
    frameStart_ = now;
    cpuStart_ = cpu;
}

void FrameStatistics::Print() const {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    // Linux gives ru_maxrss in kilobytes, hence the division by 1024 for MB.
    std::printf(
        "frame stats (%s): frames %zu | frame median %.2f ms, p99 %.2f ms | game+physics median %.2f ms, p99 %.2f ms"
        " | CPU of all threads median %.2f ms | draw submit median %.2f ms, %.0f draw calls, %.0f meshes | first frame %.0f ms after start | peak RSS %.1f MB | cores %ld | widgets redrawn in %lld frames\n",
        MeasuredScene(), frame_.size(), Percentile(frame_, 0.5), Percentile(frame_, 0.99), Percentile(game_, 0.5), Percentile(game_, 0.99),
        Percentile(cpu_, 0.5), Percentile(draw_, 0.5), Percentile(calls_, 0.5), Percentile(meshes_, 0.5), firstFrameMs_,
        static_cast<double>(use.ru_maxrss) / 1024.0, CoresToRunOn(), widgetsRedrawn_);
}
