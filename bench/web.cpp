// Cost of the web facility's once-a-frame poll: with nothing under way, and with ten requests
// waiting on a server that accepted them and stays silent. Figures are read by people.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "alloc_counter.h"
#include "platform/web.h"

namespace {

void BM_WebPollIdle(benchmark::State& state) {
    auto backend = MakeCurlWebBackend();
    Web::Install(backend.get());
    for (int i = 0; i < 3; ++i) Web::Poll();
    const long long before = g_allocations.load();
    long long polls = 0;
    for (auto _ : state) {
        Web::Poll();
        ++polls;
    }
    state.counters["allocs_per_poll"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(polls);
    Web::Install(nullptr);
}
BENCHMARK(BM_WebPollIdle)->Unit(benchmark::kNanosecond);

// A listening socket that is never accepted from: the kernel completes the connections and takes
// the requests, and no answer ever comes.
struct SilentServer {
    int fd = -1;
    int port = 0;
    SilentServer() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(fd, 64);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~SilentServer() { close(fd); }
};

void BM_WebPollTenInFlight(benchmark::State& state) {
    SilentServer server;
    WebLimits limits;
    limits.stallTimeout = std::chrono::hours(1);
    auto backend = MakeCurlWebBackend(limits);
    Web::Install(backend.get());
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 10; ++i) {
        requests.push_back(WebRequest::Get("http://127.0.0.1:" + std::to_string(server.port) + "/get_version.php"));
        requests.back()->Send();
    }
    // Let every transfer connect and send its request before measuring.
    for (int i = 0; i < 200; ++i) {
        Web::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const long long before = g_allocations.load();
    long long polls = 0;
    for (auto _ : state) {
        Web::Poll();
        ++polls;
    }
    state.counters["allocs_per_poll"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(polls);
    state.counters["in_flight"] = static_cast<double>(Web::inFlight());
    requests.clear();
    Web::Install(nullptr);
}
BENCHMARK(BM_WebPollTenInFlight)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
