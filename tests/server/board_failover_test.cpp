// The service following a Redis primary through Sentinel while the primary dies under load.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "board_service.h"
#include "support/board_load_client.h"
#include "support/sentinel_cluster.h"

namespace {

using namespace std::chrono;
// Runs reports through two service instances while the Redis primary is killed, then checks that
// the promoted primary holds each acknowledged one. Control goes from cluster to services to
// registered players to a timed load whose callback does the kill. Refused reports are then sent
// again and join the acknowledged list. That list is compared with the new primary, so the
// comparison has to wait for both the failover and the resending.
constexpr const char* kBoard = "CgkIcr0und0001EAIQ";

TEST(BoardFailover, NoAcknowledgedReportIsLostWhenThePrimaryDies) {
    SentinelCluster cluster;
    cluster.Start();

    // Declared before the services because the log callback holds references to both; locals are
    // destroyed in reverse order, so they outlive the services.
    std::mutex logMutex;
    std::vector<std::string> log;
    BoardServiceOptions o;
    o.sentinels = cluster.sentinels();
    o.master = SentinelCluster::kMaster;
    o.boards = {kBoard};
    // Both limits are set far above what the load sends, so a 429 cannot mix with the refusals the
    // failover causes.
    o.reportsPerMinute = 1000000;
    o.registrationsPerMinute = 1000000;
    o.log = [&](std::string_view line) {
        std::lock_guard<std::mutex> lock(logMutex);
        log.emplace_back(line);
    };
    // Two instances, as behind a load balancer.
    std::vector<std::unique_ptr<BoardService>> services;
    std::vector<std::thread> serving;
    std::vector<int> ports;
    for (int i = 0; i < 2; ++i) {
        services.push_back(std::make_unique<BoardService>(o));
        std::string why;
        ASSERT_TRUE(services.back()->Ping(why)) << why;
        ports.push_back(services.back()->Bind("127.0.0.1", 0));
        ASSERT_GT(ports.back(), 0);
        serving.emplace_back([s = services.back().get()] { s->Serve(); });
    }

    const std::vector<LoadPlayer> players = RegisterPlayers(ports, 100, 8);
    for (const LoadPlayer& p : players) ASSERT_FALSE(p.id.empty());
    LoadClient load(ports, kBoard, players, 16);
    steady_clock::time_point killed;
    LoadFigures f = load.Run(milliseconds(4000), [&] {
        killed = steady_clock::now();
        cluster.KillPrimary();
    });
    ASSERT_TRUE(cluster.AwaitFailover(seconds(15)));
    EXPECT_NE(cluster.primary(), cluster.initialPrimary());
    // While there was no primary the answers were refusals to try again, nothing else.
    for (const auto& [why, n] : f.errors) EXPECT_TRUE(why == "503" || why == "no answer") << n << " x " << why;
    EXPECT_GT(f.acked.size(), 100u);

    // Each game's outbox sends what was not acknowledged again until it is.
    size_t resent = 0;
    for (const LoadAcked& a : f.refused) {
        const auto end = steady_clock::now() + seconds(10);
        int status = 0;
        while (status != 200 && steady_clock::now() < end) {
            // The index advances once per report, not per attempt: the first refused report goes
            // to instance 0 until it succeeds or ten seconds pass, the second to instance 1.
            status = board_load::Exchange(ports[resent % 2],
                                          ReportRequest(kBoard, players[static_cast<size_t>(a.player)], a)).first;
            if (status != 200) std::this_thread::sleep_for(milliseconds(20));
        }
        EXPECT_EQ(status, 200) << a.reportId;
        // A report accepted on resending is a promise too, so it joins the list checked below.
        if (status == 200) f.acked.push_back(a);
        ++resent;
    }

    const CheckResult check = CheckAcknowledged(cluster.primary(), kBoard, players, f.acked);
    EXPECT_EQ(check.missing, 0) << "of " << f.acked.size();
    EXPECT_EQ(check.lowerBest, 0);
    std::printf("failover: %zu reports acknowledged, %zu sent again; refusals from %.0f ms to %.0f ms after the kill\n",
                f.acked.size(), f.refused.size(),
                f.firstError == steady_clock::time_point{} ? 0.0 : duration<double, std::milli>(f.firstError - killed).count(),
                f.lastError == steady_clock::time_point{} ? 0.0 : duration<double, std::milli>(f.lastError - killed).count());

    // Stop comes before join, because each thread sits in Serve until its service is stopped.
    for (auto& s : services) s->Stop();
    for (auto& t : serving) t.join();
}

}  // namespace
