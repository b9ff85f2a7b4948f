#pragma once
// The leaderboard's data, kept in Redis, and the one script each call runs there. Nothing is held
// between calls, so any number of services may share one Redis; this class only builds the calls
// and reads their answers, so the same calls serve the service's event loops and its tests.
//
// Every call that needs a player runs its token check inside the same script as its work: one
// round trip, and nothing can change between the check and the work.
//
// Keys (prefix "cr:"):
//   cr:token:<player>               SHA-256 of the player's token (hex); expires 30 days after
//                                   registration unless the player reports a score
//   cr:tokens                       hash  player id -> token hash, for players registered before
//                                   tokens had keys of their own (read, never written)
//   cr:names                        hash  player id -> display name
//   cr:lb:<board>:all               zset  best score ever per player
//   cr:lb:<board>:day:<YYYY-MM-DD>  zset  best score of that UTC day; expires a day after it ends
//   cr:lb:<board>:week:<YYYY-MM-DD> zset  best score of the UTC week starting that Monday; expires
//                                         a week after it ends
//   cr:report:<player>:<board>:<report id>  the answer given to that report, kept 30 days
//   cr:rate:<player>:<minute>       reports counted in that minute, kept two minutes
//   cr:reg:<address>:<minute>       registrations from that source address in that minute
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lua_script.h"
#include "redis_errors.h"

struct redisReply;

enum class Span { AllTime, Day, Week };

struct RankedScore {
    std::string playerId;
    int64_t rank = 0;  // one more than the number of higher scores
    int64_t score = 0;
    bool operator==(const RankedScore&) const = default;
};

struct Registration {
    std::string id;
    std::string token;  // "<id>.<secret>", shown once and never stored
};

// Who a request says it comes from: the id before the token's dot and the hash of the whole token.
struct Credentials {
    std::string playerId;
    std::string tokenHash;
    // Nothing when the token cannot be one the service gave out.
    static std::optional<Credentials> FromToken(const std::string& token);
};

struct ReportOutcome {
    enum class Kind { Stored, Repeated, RateLimited, Unauthorised } kind = Kind::Stored;
    int64_t score = 0;  // the score this report id carried when it was first stored
    int64_t best = 0;   // the player's best all-time score right after it
};

struct PageOutcome {
    bool authorised = true;
    std::vector<RankedScore> scores;
    std::optional<RankedScore> own;
};

struct NamesOutcome {
    bool authorised = true;
    std::vector<std::pair<std::string, std::string>> profiles;  // (id, name) of registered ids, in order asked
};

enum class RegisterOutcome { Registered, IdTaken, RateLimited };

class BoardStore {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static constexpr long kTokenSeconds = 30L * 24 * 3600;

    // One script call: EVALSHA script.sha followed by keysAndArgs (the key count first).
    struct Call {
        const LuaScript* script = nullptr;
        std::vector<std::string> keysAndArgs;
    };

    BoardStore(int reportsPerMinute, int registrationsPerMinute, Clock clock = {});

    // A fresh id and token for a player named name, registered from source (an IP address).
    Call Register(const std::string& name, const std::string& source, Registration& made) const;
    static RegisterOutcome ReadRegister(const redisReply* r);
    // Seconds until the registrations of this minute are counted afresh.
    int SecondsToNextMinute() const;

    Call SetName(const Credentials& who, const std::string& name) const;
    static bool ReadSetName(const redisReply* r);  // false: the token is not valid

    Call Report(const Credentials& who, const std::string& board, const std::string& reportId, int64_t score) const;
    static ReportOutcome ReadReport(const redisReply* r);

    // The top count scores, and the caller's own entry if they have one.
    Call Page(const Credentials& who, const std::string& board, Span span, int count) const;
    static PageOutcome ReadPage(const redisReply* r);

    Call Names(const Credentials& who, const std::vector<std::string>& ids) const;
    static NamesOutcome ReadNames(const redisReply* r, const std::vector<std::string>& ids);

    // The sorted set that holds board's scores for span now.
    std::string BoardKey(const std::string& board, Span span) const;
    int reportsPerMinute() const { return reportsPerMinute_; }
    int registrationsPerMinute() const { return registrationsPerMinute_; }

private:
    int reportsPerMinute_;
    int registrationsPerMinute_;
    Clock clock_;
};

// Hex SHA-256 of text.
std::string Sha256Hex(const std::string& text);
