// clearround-board: the shared leaderboard service.
//
//   clearround-board (--redis unix:/path/redis.sock | --redis HOST:PORT
//                     | --sentinel HOST:PORT[,HOST:PORT...] --master NAME)
//                    --board ID [--board ID ...] [--listen 127.0.0.1] [--port 8080]
//                    [--rate-limit 10] [--registration-limit 30] [--loops 2] [--max-connections 10000]
//                    [--deadline-ms 2000] [--idle-seconds 60] [--answer-ms 5000] [--replica-wait-ms MS]
//                    [--startup-wait 30] [--verbose] [--allow-origin ORIGIN]...
//
// Checks its arguments, then waits (at most --startup-wait seconds) until Redis answers PING, and
// prints "listening on HOST:PORT" only then (--port 0 picks a free port). A bad argument is exit
// status 2, a Redis that never answers 1. The Redis password, if Redis wants one, comes from
// CLEARROUND_BOARD_REDIS_PASSWORD. SIGINT or SIGTERM stops it.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "board_service.h"
#include "redis_address.h"

namespace {
[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr,
                 "clearround-board: %s\n"
                 "usage: clearround-board (--redis unix:PATH|HOST:PORT | --sentinel HOST:PORT,... --master NAME)\n"
                 "       --board ID [--board ID ...] [--listen HOST] [--port N] [--rate-limit N]\n"
                 "       [--registration-limit N] [--loops N] [--max-connections N] [--deadline-ms N]\n"
                 "       [--idle-seconds N] [--answer-ms N] [--replica-wait-ms N] [--startup-wait S] [--verbose] [--allow-origin ORIGIN]...\n",
                 why.c_str());
    std::exit(2);
}

int Number(const std::string& flag, const char* text, int low, int high) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || errno || v < low || v > high) {
        Usage(flag + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<int>(v);
}
}  // namespace

int main(int argc, char** argv) {
    BoardServiceOptions options;
    std::string host = "127.0.0.1";
    int port = 8080;
    int startupWait = 30;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) Usage(a + " wants a value");
            return argv[++i];
        };
        if (a == "--redis") options.redisAddress = value();
        else if (a == "--sentinel") options.sentinels = value();
        else if (a == "--master") options.master = value();
        else if (a == "--board") options.boards.insert(value());
        else if (a == "--listen") host = value();
        else if (a == "--port") port = Number(a, value(), 0, 65535);
        else if (a == "--rate-limit") options.reportsPerMinute = Number(a, value(), 1, 1000000);
        else if (a == "--registration-limit") options.registrationsPerMinute = Number(a, value(), 1, 100000000);
        else if (a == "--loops" || a == "--threads") options.loops = Number(a, value(), 1, 64);
        else if (a == "--max-connections") options.maxConnections = Number(a, value(), 1, 1000000);
        else if (a == "--deadline-ms") options.requestDeadline = std::chrono::milliseconds(Number(a, value(), 10, 600000));
        else if (a == "--idle-seconds") options.idleTimeout = std::chrono::seconds(Number(a, value(), 1, 86400));
        else if (a == "--answer-ms") options.answerDeadline = std::chrono::milliseconds(Number(a, value(), 10, 600000));
        else if (a == "--replica-wait-ms") options.replicaWaitMs = Number(a, value(), 0, 60000);
        else if (a == "--startup-wait") startupWait = Number(a, value(), 0, 3600);
        else if (a == "--verbose") options.verbose = true;
        else if (a == "--allow-origin") options.allowedOrigins.insert(value());
        else Usage("unknown argument '" + a + "'");
    }
    std::string why;
    if (options.sentinels.empty()) {
        if (options.redisAddress.empty()) Usage("--redis or --sentinel is needed");
        if (!RedisAddress::Parse(options.redisAddress, why)) Usage("--redis " + why);
        if (!options.master.empty()) Usage("--master goes with --sentinel");
    } else {
        if (!options.redisAddress.empty()) Usage("--redis and --sentinel exclude each other");
        if (!RedisAddress::ParseList(options.sentinels, why)) Usage("--sentinel " + why);
        if (options.master.empty()) Usage("--sentinel wants --master NAME");
    }
    if (options.boards.empty()) Usage("name at least one leaderboard with --board");
    if (const char* pw = std::getenv("CLEARROUND_BOARD_REDIS_PASSWORD")) options.redisPassword = pw;

    // Signals are taken by a thread of their own, so the loops never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // Each connection is a descriptor: take all the system allows.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    BoardService service(std::move(options));
    // Nothing listens before Redis has answered.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(startupWait);
    bool told = false;
    while (!service.Ping(why)) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            std::fprintf(stderr, "clearround-board: Redis does not answer: %s\n", why.c_str());
            return 1;
        }
        if (!told) std::fprintf(stderr, "clearround-board: waiting for Redis: %s\n", why.c_str());
        told = true;
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGINT) || sigismember(&pending, SIGTERM)) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    const int bound = service.Bind(host, port);
    if (bound < 0) {
        std::fprintf(stderr, "clearround-board: cannot listen on %s:%d: %s\n", host.c_str(), port, std::strerror(errno));
        return 1;
    }
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        service.Stop();
    });
    std::printf("listening on %s:%d\n", host.c_str(), bound);
    std::fflush(stdout);
    service.Serve();
    // Serve can also end on its own; wake the stopper so it can be joined.
    kill(getpid(), SIGTERM);
    stopper.join();
    return 0;
}
