#pragma once
// The leaderboard's data, kept in Redis. Nothing is held between calls, so any number of services
// may share one Redis.
//
// Keys (prefix "cr:"):
//   cr:tokens                       hash  player id -> SHA-256 of the player's token (hex)
//   cr:names                        hash  player id -> display name
//   cr:lb:<board>:all               zset  best score ever per player
//   cr:lb:<board>:day:<YYYY-MM-DD>  zset  best score of that UTC day; expires a day after it ends
//   cr:lb:<board>:week:<YYYY-MM-DD> zset  best score of the UTC week starting that Monday; expires
//                                         a week after it ends
//   cr:report:<player>:<report id>  the answer given to that report, kept 30 days
//   cr:rate:<player>:<minute>       reports counted in that minute, kept two minutes
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "redis_pool.h"

enum class Span { AllTime, Day, Week };

struct RankedScore {
    std::string playerId;
    int64_t rank = 0;  // one more than the number of higher scores
    int64_t score = 0;
};

struct ReportOutcome {
    enum class Kind { Stored, Repeated, RateLimited } kind = Kind::Stored;
    int64_t score = 0;  // the score this report id carried when it was first stored
    int64_t best = 0;   // the player's best all-time score right after it
};

struct Registration {
    std::string id;
    std::string token;  // "<id>.<secret>", shown once and never stored
};

class BoardStore {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    BoardStore(RedisPool& redis, int reportsPerMinute, Clock clock = {});

    Registration Register(const std::string& name);
    // The id of the player whose token this is, or nothing.
    std::optional<std::string> Authenticate(const std::string& token);
    void SetName(const std::string& playerId, const std::string& name);
    ReportOutcome Report(const std::string& playerId, const std::string& board, const std::string& reportId,
                         int64_t score);
    // The top count scores, and the caller's own entry if they have one.
    std::vector<RankedScore> Top(const std::string& board, Span span, int count,
                                 const std::string& playerId, std::optional<RankedScore>& own);
    // (id, name) of the ids that are registered, in the order asked.
    std::vector<std::pair<std::string, std::string>> Names(const std::vector<std::string>& ids);

    // The sorted set that holds board's scores for span now.
    std::string BoardKey(const std::string& board, Span span) const;

private:
    RedisPool& redis_;
    int reportsPerMinute_;
    Clock clock_;
};

// Hex SHA-256 of text.
std::string Sha256Hex(const std::string& text);
