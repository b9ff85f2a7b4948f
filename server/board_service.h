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
// (unknown path or leaderboard), 413 (body over 16 KiB), 429 (too many reports), 503 (Redis away).
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "board_store.h"

namespace httplib {
class Server;
}

struct BoardServiceOptions {
    std::string redisAddress;   // "unix:/path" or "host:port"
    std::string redisPassword;  // empty for none
    std::set<std::string> boards;
    int reportsPerMinute = 10;
    int threads = 64;
    bool verbose = false;  // a log line for every request, not only refusals and failures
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
    static constexpr size_t kMaxNameLength = 32;

    explicit BoardService(BoardServiceOptions options);
    ~BoardService();
    BoardService(const BoardService&) = delete;
    BoardService& operator=(const BoardService&) = delete;

    // Binds host:port (port 0 picks a free one) and returns the port, or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop(); call from the thread that should serve.
    void Serve();
    void Stop();

private:
    class HttpServer;
    void Routes();
    void Log(std::string_view line) const;

    BoardServiceOptions options_;
    RedisPool redis_;
    BoardStore store_;
    std::unique_ptr<HttpServer> http_;
};
