// Load on the shared leaderboard service, on this machine only (loopback and a Unix socket).
//
//   bench_board_load [--seconds 60] [--players 2000] [--connections 50] [--restart-at SECONDS|0]
//                    [--everysec 1]   (appendfsync everysec instead of always, to compare)
//
// Starts a private redis-server (append-only file, appendfsync always) and clearround-board, registers
// the players, then lets the connections report scores and load pages (half each) until the time is
// up. Halfway through (or at --restart-at) redis-server is killed with SIGKILL and started again on its
// append-only file. Prints reports and pages a second, p50/p99 latency, errors by kind, and checks that
// every report the service acknowledged is still in Redis afterwards. The service runs with a rate
// limit high enough not to refuse the benchmark's reports.
#include <hiredis/hiredis.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "redis_pool.h"
#include "support/board_process.h"
#include "support/redis_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
constexpr const char* kBoard = "CgkIcr0und0001EAIQ";

struct Player {
    std::string id, token;
};

struct Acked {
    int player;
    std::string reportId;
    int64_t score;
};

struct WorkerFigures {
    std::vector<double> reportMs, pageMs;
    std::map<std::string, long> errors;  // "during restart: 503", "429", ...
    std::vector<Acked> acked;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

int Flag(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == name) return std::atoi(argv[i + 1]);
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = std::clamp(Flag(argc, argv, "--seconds", 60), 1, 600);
    const int playersWanted = std::clamp(Flag(argc, argv, "--players", 2000), 1, 100000);
    const int connections = std::clamp(Flag(argc, argv, "--connections", 50), 1, 500);
    const int restartAt = std::clamp(Flag(argc, argv, "--restart-at", seconds / 2), 0, seconds);
    const bool everysec = Flag(argc, argv, "--everysec", 0) != 0;
    const char* fsyncMode = everysec ? "everysec" : "always";

    RedisProcess redis;
    redis.Start(fsyncMode);
    BoardProcess board(CR_BOARD_EXE, redis.address(), {kBoard},
                       {"--rate-limit", "1000000", "--threads", std::to_string(connections + 14)});
    board.Start();
    std::printf("clearround-board load: %u cores, %d s, %d players, %d connections, appendfsync %s, "
                "redis-server kill and restart at %d s\n",
                std::thread::hardware_concurrency(), seconds, playersWanted, connections, fsyncMode, restartAt);

    // Registration, spread over the connections.
    std::vector<Player> players(static_cast<size_t>(playersWanted));
    {
        std::atomic<int> next{0};
        std::vector<std::thread> ts;
        const auto t0 = Clock::now();
        for (int c = 0; c < connections; ++c) {
            ts.emplace_back([&] {
                httplib::Client http("127.0.0.1", board.port());
                http.set_keep_alive(true);
                http.set_tcp_nodelay(true);
                for (int i; (i = next++) < playersWanted;) {
                    auto r = http.Post("/v1/players", json{{"name", "Rider " + std::to_string(i)}}.dump(), "application/json");
                    if (r && r->status == 201) {
                        const json b = json::parse(r->body);
                        players[static_cast<size_t>(i)] = {b["id"], b["token"]};
                    } else {
                        std::fprintf(stderr, "registration %d: %s\n", i,
                                     r ? std::to_string(r->status).c_str() : httplib::to_string(r.error()).c_str());
                    }
                }
            });
        }
        for (auto& t : ts) t.join();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        const auto missing = std::count_if(players.begin(), players.end(), [](const Player& p) { return p.id.empty(); });
        std::printf("registered %d players in %.2f s (%.0f/s), %ld failed\n", playersWanted, s, playersWanted / s,
                    static_cast<long>(missing));
        if (missing) return 1;
    }

    std::atomic<bool> restarting{false};
    std::atomic<bool> stop{false};
    std::vector<WorkerFigures> figures(static_cast<size_t>(connections));
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    std::vector<std::thread> workers;
    for (int c = 0; c < connections; ++c) {
        workers.emplace_back([&, c] {
            WorkerFigures& f = figures[static_cast<size_t>(c)];
            std::mt19937 rng(static_cast<unsigned>(c) * 7919u + 1);
            std::uniform_int_distribution<int> pick(0, playersWanted - 1);
            std::uniform_int_distribution<int> score(0, 1000000);
            httplib::Client http("127.0.0.1", board.port());
            http.set_keep_alive(true);
            http.set_tcp_nodelay(true);
            long seq = 0;
            while (!stop && Clock::now() < end) {
                const int p = pick(rng);
                const httplib::Headers auth = {{"Authorization", "Bearer " + players[static_cast<size_t>(p)].token}};
                const bool report = (seq & 1) == 0;
                const bool duringRestart = restarting;
                const auto t0 = Clock::now();
                std::string reportId;
                int64_t value = 0;
                if (report) {
                    reportId = "c" + std::to_string(c) + "n" + std::to_string(seq);
                    value = score(rng);
                }
                httplib::Result r =
                    report ? http.Post(("/v1/boards/" + std::string(kBoard) + "/reports").c_str(), auth,
                                       json{{"reportId", reportId}, {"score", value}}.dump(), "application/json")
                           : http.Get(("/v1/boards/" + std::string(kBoard) + "/page?count=10").c_str(), auth);
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                ++seq;
                const bool inRestart = duringRestart || restarting;
                if (!r) {
                    f.errors[std::string(inRestart ? "during restart: " : "") + "no answer"]++;
                    continue;
                }
                if (r->status != 200) {
                    f.errors[std::string(inRestart ? "during restart: " : "") + std::to_string(r->status)]++;
                    continue;
                }
                (report ? f.reportMs : f.pageMs).push_back(ms);
                if (report) f.acked.push_back({p, reportId, value});
            }
        });
    }

    double downSeconds = 0;
    if (restartAt > 0 && restartAt < seconds) {
        std::this_thread::sleep_until(start + std::chrono::seconds(restartAt));
        const auto t0 = Clock::now();
        restarting = true;
        redis.Stop(/*kill=*/true);
        redis.Start(fsyncMode);
        restarting = false;
        downSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    for (auto& t : workers) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> reportMs, pageMs;
    std::map<std::string, long> errors;
    std::vector<Acked> acked;
    for (auto& f : figures) {
        reportMs.insert(reportMs.end(), f.reportMs.begin(), f.reportMs.end());
        pageMs.insert(pageMs.end(), f.pageMs.begin(), f.pageMs.end());
        for (auto& [k, n] : f.errors) errors[k] += n;
        acked.insert(acked.end(), f.acked.begin(), f.acked.end());
    }
    std::printf("reports: %zu acknowledged, %.0f/s, p50 %.2f ms, p99 %.2f ms\n", reportMs.size(),
                static_cast<double>(reportMs.size()) / elapsed, Percentile(reportMs, 0.50), Percentile(reportMs, 0.99));
    std::printf("pages:   %zu served, %.0f/s, p50 %.2f ms, p99 %.2f ms\n", pageMs.size(),
                static_cast<double>(pageMs.size()) / elapsed, Percentile(pageMs, 0.50), Percentile(pageMs, 0.99));
    if (restartAt > 0 && restartAt < seconds) std::printf("redis-server killed and back after %.2f s\n", downSeconds);
    long outsideRestart = 0;
    if (errors.empty()) std::printf("errors:  none\n");
    for (auto& [k, n] : errors) {
        std::printf("errors:  %ld x %s\n", n, k.c_str());
        if (k.rfind("during restart", 0) != 0) outsideRestart += n;
    }

    // Every acknowledged report is still there: its report-id record, and a best score at least as high.
    RedisPool pool(redis.address(), "");
    auto conn = pool.Take();
    std::map<int, int64_t> best;
    for (const Acked& a : acked) best[a.player] = std::max(best[a.player], a.score);
    long lost = 0;
    const size_t batch = 1000;
    for (size_t i = 0; i < acked.size(); i += batch) {
        std::vector<std::vector<std::string>> cmds;
        for (size_t k = i; k < std::min(acked.size(), i + batch); ++k) {
            cmds.push_back({"EXISTS", "cr:report:" + players[static_cast<size_t>(acked[k].player)].id + ":" + acked[k].reportId});
        }
        for (const RedisReply& r : conn.Pipeline(cmds)) lost += r.integer() == 1 ? 0 : 1;
    }
    long lowerBest = 0;
    for (auto& [p, score] : best) {
        RedisReply r = conn.Command({"ZSCORE", "cr:lb:" + std::string(kBoard) + ":all", players[static_cast<size_t>(p)].id});
        if (r.isNil() || std::strtoll(r.text().c_str(), nullptr, 10) < score) ++lowerBest;
    }
    std::printf("after the restart: %ld of %zu acknowledged reports missing, %ld players with a lower best than acknowledged\n",
                lost, acked.size(), lowerBest);
    return (lost || lowerBest || outsideRestart) ? 1 : 0;
}
