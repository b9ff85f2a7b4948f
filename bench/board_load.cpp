// Load on the shared leaderboard service, on this machine only (loopback and a Unix socket).
//
//   bench_board_load [--seconds 20] [--players 2000] [--connections 64] [--instances 2]
//                    [--loops 2] [--client-threads 2] [--idle 5000] [--everysec 1] [--restart 1]
//   bench_board_load --failover 1 [--seconds 10] [--players 2000] [--connections 64]
//   bench_board_load --board-exe PATH --before 1 [--idle 0] ...   (a build of the service from
//                    before its event loops, which knows only --rate-limit and --threads, for the
//                    figures before and after in the same run)
//
// Starts a private redis-server (append-only file, appendfsync always unless --everysec) and
// --instances copies of clearround-board on it, registers the players, then measures in phases of
// --seconds each, with the connections spread over the instances, every connection alternating a
// score report and a page load (requests are written by a few event-driven client threads, so the
// client costs little of the cores it shares with the service):
//   1. the load alone;
//   2. the same load while --idle further connections are held open without a request (the
//      services' memory is read meanwhile);
//   3. with --restart 1, the load while redis-server is killed (SIGKILL) halfway and started
//      again on its append-only file.
// With --failover 1 it runs instead a primary, a replica and three sentinels on loopback ports,
// the instances following the primary through them, and kills the primary (SIGKILL) halfway through
// one phase of load; the reports refused meanwhile are sent again (as a game's outbox does) until
// acknowledged, and the new primary must hold every acknowledged one. It prints the time from the
// kill to the last refusal and the acknowledged reports lost.
// Then redis-benchmark runs against the same Redis (SET, ZADD, ZREVRANGE 0 9 WITHSCORES, 50
// clients) for the ratio, and every report a service acknowledged is checked: its report record is
// in Redis and its player's best is at least its score. Exit status 1 when one is missing or a
// request failed outside the restart.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/board_load_client.h"
#include "redis_pool.h"
#include "support/board_process.h"
#include "support/redis_process.h"
#include "support/sentinel_cluster.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kBoard = "CgkIcr0und0001EAIQ";

std::string Text(int argc, char** argv, const char* name, const std::string& fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == name) return argv[i + 1];
    }
    return fallback;
}

int Flag(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == name) return std::atoi(argv[i + 1]);
    }
    return fallback;
}

long RssKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// redis-benchmark's requests a second for one test, run now against the socket.
double RedisBenchmark(const std::string& socket, const std::string& test) {
    const std::string cmd = "redis-benchmark -s " + socket + " -c 50 -n 300000 -q -P 1 " + test + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return 0;
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    // "SET: 51234.56 requests per second, p50=0.5 msec" (lines rewritten with \r as it runs)
    const auto at = out.rfind(": ");
    const auto rps = out.find(" requests per second", at == std::string::npos ? 0 : at);
    if (at == std::string::npos || rps == std::string::npos) return 0;
    return std::atof(out.c_str() + at + 2);
}

void Print(const char* phase, const LoadFigures& f, double seconds) {
    std::printf("%s: reports %.0f/s (p50 %.2f ms, p99 %.2f ms), pages %.0f/s (p50 %.2f ms, p99 %.2f ms)", phase,
                static_cast<double>(f.reportMs.size()) / seconds, LoadFigures::Percentile(f.reportMs, 0.5),
                LoadFigures::Percentile(f.reportMs, 0.99), static_cast<double>(f.pageMs.size()) / seconds,
                LoadFigures::Percentile(f.pageMs, 0.5), LoadFigures::Percentile(f.pageMs, 0.99));
    if (f.errors.empty()) std::printf(", no errors\n");
    else {
        for (auto& [k, n] : f.errors) std::printf(", %ld x %s", n, k.c_str());
        std::printf("\n");
    }
}

int Failover(int seconds, int playersWanted, int connections, int instances) {
    SentinelCluster cluster;
    cluster.Start();
    std::vector<std::unique_ptr<BoardProcess>> boards;
    std::vector<int> ports;
    for (int i = 0; i < instances; ++i) {
        boards.push_back(std::make_unique<BoardProcess>(
            CR_BOARD_EXE, "", std::vector<std::string>{kBoard},
            std::vector<std::string>{"--sentinel", cluster.sentinels(), "--master", SentinelCluster::kMaster,
                                     "--rate-limit", "1000000", "--registration-limit", "100000000", "--loops", "2"}));
        boards.back()->Start();
        ports.push_back(boards.back()->port());
    }
    std::printf("clearround-board failover: %d s of load, %d players, %d connections over %d instances, "
                "primary + replica + 3 sentinels (down-after 400 ms), appendfsync always\n",
                seconds, playersWanted, connections, instances);
    const std::vector<LoadPlayer> players = RegisterPlayers(ports, playersWanted, connections);
    if (std::any_of(players.begin(), players.end(), [](const LoadPlayer& p) { return p.id.empty(); })) return 1;
    LoadClient load(ports, kBoard, players, connections);
    Clock::time_point killed;
    LoadFigures f = load.Run(std::chrono::seconds(seconds), [&] {
        killed = Clock::now();
        cluster.KillPrimary();
    });
    Print("load with the primary killed halfway", f, seconds);
    if (!cluster.AwaitFailover(std::chrono::seconds(30))) {
        std::printf("no failover within 30 s\n");
        return 1;
    }
    long unsent = 0;
    for (const LoadAcked& a : f.refused) {
        const auto end = Clock::now() + std::chrono::seconds(10);
        int status = 0;
        for (int k = 0; status != 200 && Clock::now() < end; ++k) {
            status = board_load::Exchange(ports[static_cast<size_t>(k) % ports.size()],
                                          ReportRequest(kBoard, players[static_cast<size_t>(a.player)], a)).first;
            if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (status == 200) f.acked.push_back(a);
        else ++unsent;
    }
    const double lastRefusal = f.lastError == Clock::time_point{} ? 0 : std::chrono::duration<double>(f.lastError - killed).count();
    std::printf("time from the kill to the last refusal: %.2f s; new primary %s (was %s)\n", lastRefusal,
                cluster.primary().c_str(), cluster.initialPrimary().c_str());
    const CheckResult check = CheckAcknowledged(cluster.primary(), kBoard, players, f.acked);
    std::printf("acknowledged reports: %zu (%zu of them sent again after a refusal, %ld never acknowledged), "
                "missing on the new primary: %ld, players with a lower best than acknowledged: %ld\n",
                f.acked.size(), f.refused.size() - static_cast<size_t>(unsent), unsent, check.missing, check.lowerBest);
    return (check.missing || check.lowerBest || unsent) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = std::clamp(Flag(argc, argv, "--seconds", 20), 1, 600);
    const int playersWanted = std::clamp(Flag(argc, argv, "--players", 2000), 1, 100000);
    const int connections = std::clamp(Flag(argc, argv, "--connections", 64), 1, 2000);
    const int instances = std::clamp(Flag(argc, argv, "--instances", 2), 1, 8);
    const int idle = std::clamp(Flag(argc, argv, "--idle", 5000), 0, 15000);
    const int loops = std::clamp(Flag(argc, argv, "--loops", 2), 1, 16);  // event loops an instance
    const int clientThreads = std::clamp(Flag(argc, argv, "--client-threads", 2), 1, 16);
    const bool everysec = Flag(argc, argv, "--everysec", 0) != 0;
    const bool restart = Flag(argc, argv, "--restart", 0) != 0;
    const char* fsyncMode = everysec ? "everysec" : "always";
    if (Flag(argc, argv, "--failover", 0) != 0) return Failover(seconds, playersWanted, connections, instances);
    rlimit nofile{};
    getrlimit(RLIMIT_NOFILE, &nofile);
    nofile.rlim_cur = nofile.rlim_max;
    setrlimit(RLIMIT_NOFILE, &nofile);

    const std::string exe = Text(argc, argv, "--board-exe", CR_BOARD_EXE);
    const bool before = Flag(argc, argv, "--before", 0) != 0;
    RedisProcess redis;
    redis.Start(fsyncMode);
    std::vector<std::unique_ptr<BoardProcess>> boards;
    std::vector<int> ports;
    for (int i = 0; i < instances; ++i) {
        boards.push_back(std::make_unique<BoardProcess>(
            exe, redis.address(), std::vector<std::string>{kBoard},
            before ? std::vector<std::string>{"--rate-limit", "1000000", "--threads", std::to_string(connections + 14)}
                   : std::vector<std::string>{"--rate-limit", "1000000", "--registration-limit", "100000000", "--loops",
                                              std::to_string(loops), "--max-connections", "20000", "--idle-seconds",
                                              "3600"}));
        boards.back()->Start();
        ports.push_back(boards.back()->port());
    }
    if (before) std::printf("service: %s (before its event loops)\n", exe.c_str());
    std::printf("clearround-board load: %u cores, %d s a phase, %d players, %d connections over %d instances "
                "(%d loops each, %d client threads), %d idle connections, appendfsync %s\n",
                std::thread::hardware_concurrency(), seconds, playersWanted, connections, instances, loops, clientThreads,
                idle, fsyncMode);

    const auto t0 = Clock::now();
    std::vector<LoadPlayer> players = RegisterPlayers(ports, playersWanted, connections);
    const double regSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const auto missing = std::count_if(players.begin(), players.end(), [](const LoadPlayer& p) { return p.id.empty(); });
    std::printf("registered %d players in %.2f s (%.0f/s), %ld failed\n", playersWanted, regSeconds,
                playersWanted / regSeconds, static_cast<long>(missing));
    if (missing) return 1;

    LoadClient load(ports, kBoard, players, connections, clientThreads);
    std::vector<LoadAcked> acked;
    long failures = 0;
    auto phase = [&](const char* name, const std::function<void()>& halfway) {
        LoadFigures f = load.Run(std::chrono::seconds(seconds), halfway);
        Print(name, f, seconds);
        acked.insert(acked.end(), f.acked.begin(), f.acked.end());
        return f;
    };
    const LoadFigures alone = phase("load alone", {});
    for (auto& [k, n] : alone.errors) failures += n;

    std::vector<long> rssBefore;
    for (auto& b : boards) rssBefore.push_back(RssKiB(b->pid()));
    IdleConnections held(ports, idle);
    std::printf("idle connections: %d asked, %d held open\n", idle, held.open());
    LoadFigures withIdle = phase("with idle", [&] {
        for (size_t i = 0; i < boards.size(); ++i) {
            std::printf("instance %zu: resident memory %.1f MB with its share of the idle connections (%.1f MB before)\n", i,
                        RssKiB(boards[i]->pid()) / 1024.0, rssBefore[i] / 1024.0);
        }
    });
    for (auto& [k, n] : withIdle.errors) failures += n;
    std::printf("idle connections still open after the phase: %d of %d\n", held.stillOpen(), held.open());
    std::printf("throughput with idle connections / without: reports %.3f, pages %.3f\n",
                static_cast<double>(withIdle.reportMs.size()) / static_cast<double>(std::max<size_t>(1, alone.reportMs.size())),
                static_cast<double>(withIdle.pageMs.size()) / static_cast<double>(std::max<size_t>(1, alone.pageMs.size())));
    held.Close();

    if (restart) {
        double down = 0;
        const LoadFigures r = phase("redis-server killed halfway", [&] {
            const auto k0 = Clock::now();
            redis.Stop(/*kill=*/true);
            redis.Start(fsyncMode);
            down = std::chrono::duration<double>(Clock::now() - k0).count();
        });
        std::printf("redis-server killed and back after %.2f s\n", down);
    }

    const double set = RedisBenchmark(redis.socket(), "-t set");
    const double zadd = RedisBenchmark(redis.socket(), "-t zadd");
    const double zrange = RedisBenchmark(redis.socket(), "ZREVRANGE cr:lb:" + std::string(kBoard) + ":all 0 9 WITHSCORES");
    std::printf("redis-benchmark -c 50 (same Redis, same cores, right after): SET %.0f/s, ZADD %.0f/s, "
                "ZREVRANGE 0 9 WITHSCORES %.0f/s\n",
                set, zadd, zrange);
    if (set > 0) {
        std::printf("reports/s alone / redis-benchmark SET: %.3f\n",
                    static_cast<double>(alone.reportMs.size()) / seconds / set);
    }

    // The service from before kept report records without the board in their key.
    const CheckResult check = CheckAcknowledged(redis.address(), kBoard, players, acked, !before);
    std::printf("acknowledged reports: %zu, missing from Redis: %ld, players with a lower best than acknowledged: %ld\n",
                acked.size(), check.missing, check.lowerBest);
    return (check.missing || check.lowerBest || failures) ? 1 : 0;
}
