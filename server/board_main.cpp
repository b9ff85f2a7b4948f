// clearround-board: the shared leaderboard service.
//
//   clearround-board --redis unix:/path/redis.sock --board ID [--board ID ...]
//                    [--listen 127.0.0.1] [--port 8080] [--rate-limit 10] [--threads 64] [--verbose] [--allow-origin ORIGIN]...
//
// Prints "listening on HOST:PORT" once it serves (--port 0 picks a free port). The Redis password,
// if Redis wants one, comes from CLEARROUND_BOARD_REDIS_PASSWORD. SIGINT or SIGTERM stops it.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "board_service.h"

namespace {
[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr,
                 "clearround-board: %s\n"
                 "usage: clearround-board --redis unix:PATH|HOST:PORT --board ID [--board ID ...]\n"
                 "       [--listen HOST] [--port N] [--rate-limit N] [--threads N] [--verbose] [--allow-origin ORIGIN]...\n",
                 why.c_str());
    std::exit(2);
}

int Number(const char* flag, const char* text, int low, int high) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < low || v > high) {
        Usage(std::string(flag) + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<int>(v);
}
}  // namespace

int main(int argc, char** argv) {
    BoardServiceOptions options;
    std::string host = "127.0.0.1";
    int port = 8080;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) Usage(a + " wants a value");
            return argv[++i];
        };
        if (a == "--redis") options.redisAddress = value();
        else if (a == "--board") options.boards.insert(value());
        else if (a == "--listen") host = value();
        else if (a == "--port") port = Number("--port", value(), 0, 65535);
        else if (a == "--rate-limit") options.reportsPerMinute = Number("--rate-limit", value(), 1, 1000000);
        else if (a == "--threads") options.threads = Number("--threads", value(), 1, 1024);
        else if (a == "--verbose") options.verbose = true;
        else if (a == "--allow-origin") options.allowedOrigins.insert(value());
        else Usage("unknown argument '" + a + "'");
    }
    if (options.redisAddress.empty()) Usage("--redis is needed");
    if (options.boards.empty()) Usage("name at least one leaderboard with --board");
    if (const char* pw = std::getenv("CLEARROUND_BOARD_REDIS_PASSWORD")) options.redisPassword = pw;

    // Signals are taken by a thread of their own, so the workers never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    BoardService service(std::move(options));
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
    // Serve can also end on its own (the socket failed); wake the stopper so it can be joined.
    kill(getpid(), SIGTERM);
    stopper.join();
    return 0;
}
