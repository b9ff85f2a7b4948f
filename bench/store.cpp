// Settings store costs: a durable save of one changed key against the floor any durable write pays
// (writing and fsyncing a 4 KiB file in the same folder, same run), and a read from memory.
// The folder sits next to this executable, on the build's disk rather than a tmpfs /tmp.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "platform/log.h"
#include "platform/store.h"

namespace fs = std::filesystem;

namespace {

// Set once in main, after the temporary folder exists and before any benchmark runs. The
// benchmarks that touch the disk use subfolders of it, which main deletes at the end.
fs::path g_folder;

// The game's own key table, so the file and the map have their real size.
void FillLikeTheGame(SettingsStore& s) {
    s.SetInt("cash", 1500);
    s.SetInt("levels_played", 12);
    for (int i = 0; i < 6; ++i) s.SetInt("Rider" + std::to_string(i), 1);
    s.SetInt("tutorial", 1);
    s.SetInt("useButtons", 1);
    s.SetInt("QualityLevel", 1);
    s.SetFloat("vol_music", -10.f);
    s.SetFloat("vol_sfx", 0.f);
}

void BM_SaveOneChangedKey(benchmark::State& state) {
    auto store = SettingsStore::Open(g_folder / "save");
    FillLikeTheGame(*store);
    // Done before timing starts, so the loop measures saving a full table with one changed key,
    // not the first write of the table.
    if (!store->Save()) state.SkipWithError("save failed");
    int cash = 0;
    for (auto _ : state) {
        // The counter goes 1, 2, 3 and so on after the initial 1500, so the value differs from the
        // one last saved and no iteration saves an unchanged table.
        store->SetInt("cash", ++cash);
        if (!store->Save()) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveOneChangedKey)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(7)->DisplayAggregatesOnly();

void BM_Write4KiBFileAndFsync(benchmark::State& state) {
    fs::create_directories(g_folder / "plain");
    const std::string path = (g_folder / "plain" / "block.bin").string();
    const std::string block(4096, 'c');
    for (auto _ : state) {
        // O_TRUNC empties the file each time, so each iteration gives it its length again, and
        // opening and closing are part of the measured time.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The tests run left to right and stop at the first failure, so a bad descriptor is never
        // written to. A short write counts as a failure too.
        if (fd < 0 || ::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()) || ::fsync(fd) != 0)
            state.SkipWithError("write failed");
        if (fd >= 0) ::close(fd);
    }
}
BENCHMARK(BM_Write4KiBFileAndFsync)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(7)->DisplayAggregatesOnly();

// The cheapest durable write there is, for comparison: the same block rewritten in place.
void BM_Overwrite4KiBInPlaceAndFsync(benchmark::State& state) {
    fs::create_directories(g_folder / "plain");
    const std::string path = (g_folder / "plain" / "inplace.bin").string();
    const std::string block(4096, 'c');
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // This untimed first write gives the file its 4096 bytes, so the timed writes replace existing
    // data and never extend it.
    if (fd < 0 || ::pwrite(fd, block.data(), block.size(), 0) != static_cast<ssize_t>(block.size()) || ::fsync(fd) != 0)
        state.SkipWithError("write failed");
    // pwrite takes its own offset and leaves the file position alone. With plain write, each pass
    // would append another 4 KiB.
    for (auto _ : state)
        if (::pwrite(fd, block.data(), block.size(), 0) != static_cast<ssize_t>(block.size()) || ::fsync(fd) != 0)
            state.SkipWithError("write failed");
    if (fd >= 0) ::close(fd);
}
BENCHMARK(BM_Overwrite4KiBInPlaceAndFsync)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(7)->DisplayAggregatesOnly();

void BM_ReadIntFromMemory(benchmark::State& state) {
    auto store = SettingsStore::Open(g_folder / "read");
    FillLikeTheGame(*store);
    store->Save();
    Store::Install(store.get());
    for (auto _ : state) benchmark::DoNotOptimize(Store::GetInt("levels_played"));
    // The local store is destroyed when this function returns, so the global pointer to it has to
    // be cleared first.
    Store::Install(nullptr);
}
BENCHMARK(BM_ReadIntFromMemory)->Repetitions(7)->DisplayAggregatesOnly();

void BM_ReadFloatFromMemory(benchmark::State& state) {
    auto store = SettingsStore::InMemory();
    FillLikeTheGame(*store);
    for (auto _ : state) benchmark::DoNotOptimize(store->GetFloat("vol_music", 0.f));
}
BENCHMARK(BM_ReadFloatFromMemory)->Repetitions(7)->DisplayAggregatesOnly();

// Prints like the normal console reporter and also keeps each median, so main can compare
// benchmarks after the run.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // function_name is the bare name, without the suffixes for minimum time and repetitions,
        // which is why main can look medians up by function name. Times are in each benchmark's
        // own unit: microseconds for the three that main compares.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    Log::SetEchoToStderr(true);
    std::string pattern = (fs::canonical("/proc/self/exe").parent_path() / "tmp").string();
    fs::create_directories(pattern);
    // mkdtemp replaces the six X characters in this buffer, so afterwards pattern holds the real
    // folder name.
    pattern += "/bench-store-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    g_folder = pattern;

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& m = reporter.medians;
    auto ratio = [&m](const char* base, const char* label) {
        // A command-line filter can leave a benchmark out. Then no ratio is printed, and at()
        // never meets a missing key. For example, medians of 300 and 200 print 1.50.
        if (!m.count("BM_SaveOneChangedKey") || !m.count(base) || m.at(base) <= 0) return;
        const double save = m.at("BM_SaveOneChangedKey");
        std::printf("save of one changed key / %s (medians): %.1f us / %.1f us = %.2f\n", label, save, m.at(base),
                    save / m.at(base));
    };
    ratio("BM_Write4KiBFileAndFsync", "writing and fsyncing a 4 KiB file (target <= 2.0)");
    ratio("BM_Overwrite4KiBInPlaceAndFsync", "rewriting 4 KiB in place and fsyncing");
    std::error_code ec;
    // With the error_code overload, a failed clean-up does not throw after the results are
    // printed.
    fs::remove_all(g_folder, ec);
    return 0;
}
