#pragma once
// The leaderboard's calls: each reads its request, runs one script in Redis and answers. Routing
// and the refusals every call shares (no token, a wrong one, Redis away) are here; what a field
// may hold is in board_validation.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "board_service.h"
#include "http_request_parser.h"
#include "http_response.h"

class PrimaryLocator;
class RedisLink;
struct Credentials;

class BoardHandlers {
public:
    using Respond = std::function<void(HttpResponse)>;

    BoardHandlers(const BoardServiceOptions& options, const BoardStore& store, const PrimaryLocator& primary);

    // Answers through respond, at once or once Redis has answered (on the loop of redis).
    void Handle(const HttpRequest& req, const std::string& peer, RedisLink& redis, Respond respond) const;
    void Log(std::string_view line) const;
    // A 503 line, folded with the others of the same second.
    void LogUnavailable(const std::string& line) const;

private:
    struct Call;
    void Register(const Call& call) const;
    void SetName(const Call& call, const Credentials& who) const;
    void Report(const Call& call, const Credentials& who, const std::string& board) const;
    void Page(const Call& call, const Credentials& who, const std::string& board) const;
    void Profiles(const Call& call, const Credentials& who) const;
    void Health(const Call& call) const;

    const BoardServiceOptions& options_;
    const BoardStore& store_;
    const PrimaryLocator& primary_;
    int replicaWaitMs_;
    mutable std::mutex unavailableMutex_;
    mutable long long unavailableSecond_ = -1;
    mutable long unavailableFolded_ = 0;
};
