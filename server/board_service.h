#pragma once
// The leaderboard's HTTP interface: JSON in, JSON out, every call but registration authorised by
// the player's token ("Authorization: Bearer <token>").
//
//   POST /v1/players                     {"name"?}              -> 201 {"id","token","name"}
//   PUT  /v1/players/me/name             {"name"}               -> 200 {"id","name"}
//   POST /v1/boards/<board>/reports      {"reportId","score"}   -> 200 {"reportId","score","best","repeated"}
//   GET  /v1/boards/<board>/page?span=all|day|week&count=N      -> 200 {"board","span","scores":[...],"player"}
//   POST /v1/profiles                    {"ids":[...]}          -> 200 {"profiles":[{"id","name"}]}
//   GET  /v1/health                                             -> 200 when Redis answers
//
// Errors are {"error": "<what was wrong>"} with 400 (bad input), 401 (no or wrong token), 404
// (unknown path or leaderboard), 405 (a known path with another method), 408 (a request slower
// than its deadline), 413 (body over 16 KiB), 429 (too many reports or registrations, with
// Retry-After), 431 (headers over 8 KiB), 501 (a transfer encoding other than chunked), 503 (no
// Redis primary; also every connection over the cap).
//
// A small pool of event loops serves it; each holds its connections (a few KiB each, idle or not)
// and one pipelined connection to Redis, so a slow client costs a timer, never a thread.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "board_store.h"

class BoardHandlers;
class PrimaryLocator;
class ServiceLoop;

struct BoardServiceOptions {
    std::string redisAddress;   // "unix:/path" or "host:port"; unused with sentinels
    std::string sentinels;      // "host:port,host:port,...": follow the primary through Sentinel
    std::string master;         // the master's name at the sentinels
    std::string redisPassword;  // empty for none
    std::set<std::string> boards;
    int reportsPerMinute = 10;        // a player's
    int registrationsPerMinute = 30;  // one source address's
    int loops = 2;                    // event loops (threads)
    int maxConnections = 10000;       // live connections over all loops; more are refused at once
    // Headers and body of a request, from its first byte (the first request's from the accept).
    std::chrono::milliseconds requestDeadline{2000};
    std::chrono::milliseconds idleTimeout{60000};  // a keep-alive connection between requests
    std::chrono::milliseconds answerDeadline{5000};  // Redis's answer to a whole request, else 503
    int replicaWaitMs = -1;  // WAIT 1 <ms> after each report; -1: 100 with sentinels, none without
    bool verbose = false;    // a log line for every request, not only refusals and failures
    // Web pages ("http://host:port", as a browser sends it in Origin) whose scripts may call the
    // service (the game's web version): their requests are answered with CORS headers naming them,
    // their preflights with the methods and headers the calls use. Any other origin gets none.
    std::set<std::string> allowedOrigins;
    BoardStore::Clock clock;
    std::function<void(std::string_view)> log;  // empty: standard error
};

class BoardService {
public:
    static constexpr size_t kMaxBody = 16 * 1024;

    // Throws std::invalid_argument for an address or sentinel list that cannot be read.
    explicit BoardService(BoardServiceOptions options);
    ~BoardService();
    BoardService(const BoardService&) = delete;
    BoardService& operator=(const BoardService&) = delete;

    // Whether Redis answers PING now (with sentinels: whether one names a primary that answers).
    bool Ping(std::string& why);
    // Binds host:port (port 0 picks a free one) and returns the port, or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop(); call from the thread that should serve.
    void Serve();
    void Stop();
    int liveConnections() const { return live_.load(); }

private:
    BoardServiceOptions options_;
    std::unique_ptr<PrimaryLocator> primary_;
    BoardStore store_;
    std::unique_ptr<BoardHandlers> handlers_;
    std::atomic<int> live_{0};
    std::vector<std::unique_ptr<ServiceLoop>> loops_;
    std::vector<int> sockets_;
    std::atomic<bool> stopping_{false};
};
