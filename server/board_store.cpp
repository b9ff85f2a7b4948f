#include "board_store.h"

#include <hiredis/hiredis.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <ctime>

namespace {

constexpr long kReportMemorySeconds = 30L * 24 * 3600;
constexpr long kRateWindowSeconds = 60;

// Checks the report id, counts the report against the player's minute and keeps the best score on
// every span, in one step: a repeated id is answered from what was stored the first time and
// changes nothing, and two services handling the same report at once cannot both store it.
//   KEYS: report record, rate counter, all-time, day, week
//   ARGV: score, player id, day ttl, week ttl, report ttl, reports a minute, rate ttl
constexpr const char* kReportScript = R"LUA(
local prev = redis.call('GET', KEYS[1])
if prev then return {'repeated', prev} end
local n = redis.call('INCR', KEYS[2])
if n == 1 then redis.call('EXPIRE', KEYS[2], ARGV[7]) end
if n > tonumber(ARGV[6]) then return {'limited', ''} end
redis.call('ZADD', KEYS[3], 'GT', ARGV[1], ARGV[2])
redis.call('ZADD', KEYS[4], 'GT', ARGV[1], ARGV[2])
redis.call('EXPIRE', KEYS[4], ARGV[3])
redis.call('ZADD', KEYS[5], 'GT', ARGV[1], ARGV[2])
redis.call('EXPIRE', KEYS[5], ARGV[4])
local best = redis.call('ZSCORE', KEYS[3], ARGV[2])
local record = ARGV[1] .. ' ' .. best
redis.call('SET', KEYS[1], record, 'EX', ARGV[5])
return {'stored', record}
)LUA";

std::string Hex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    if (RAND_bytes(buf.data(), static_cast<int>(bytes)) != 1) throw std::runtime_error("no random bytes");
    return Hex(buf.data(), bytes);
}

std::string Sha1Hex(const std::string& text) {
    unsigned char d[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), d);
    return Hex(d, sizeof d);
}

int64_t DaysSinceEpoch(std::chrono::system_clock::time_point t) {
    return std::chrono::floor<std::chrono::days>(t.time_since_epoch()).count();
}

std::string DateOf(int64_t day) {
    const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{day}}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

// The Monday that starts the week of day (1970-01-01 was a Thursday).
int64_t MondayOf(int64_t day) {
    const int64_t shifted = day + 3;
    const int64_t week = shifted / 7 - (shifted % 7 < 0 ? 1 : 0);
    return week * 7 - 3;
}

int64_t SecondsUntilDay(int64_t day, std::chrono::system_clock::time_point now) {
    const auto at = std::chrono::sys_days{std::chrono::days{day}};
    return std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::seconds>(at - now).count());
}

int64_t ParseInt(const std::string& s) {
    // Redis keeps scores as doubles; ours are whole numbers well inside their exact range.
    return static_cast<int64_t>(std::strtod(s.c_str(), nullptr));
}

}  // namespace

std::string Sha256Hex(const std::string& text) {
    unsigned char d[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), d);
    return Hex(d, sizeof d);
}

BoardStore::BoardStore(RedisPool& redis, int reportsPerMinute, Clock clock)
    : redis_(redis),
      reportsPerMinute_(reportsPerMinute),
      clock_(clock ? std::move(clock) : [] { return std::chrono::system_clock::now(); }) {}

std::string BoardStore::BoardKey(const std::string& board, Span span) const {
    const int64_t day = DaysSinceEpoch(clock_());
    switch (span) {
        case Span::Day: return "cr:lb:" + board + ":day:" + DateOf(day);
        case Span::Week: return "cr:lb:" + board + ":week:" + DateOf(MondayOf(day));
        case Span::AllTime: break;
    }
    return "cr:lb:" + board + ":all";
}

Registration BoardStore::Register(const std::string& name) {
    Registration r;
    auto redis = redis_.Take();
    // 96 random bits make a clash practically impossible; HSETNX makes one harmless anyway.
    for (;;) {
        r.id = RandomHex(12);
        r.token = r.id + "." + RandomHex(32);
        RedisReply set = redis.Command({"HSETNX", "cr:tokens", r.id, Sha256Hex(r.token)});
        if (set.isError()) throw RedisError(set.text());
        if (set.integer() == 1) break;
    }
    RedisReply named = redis.Command({"HSET", "cr:names", r.id, name});
    if (named.isError()) throw RedisError(named.text());
    return r;
}

std::optional<std::string> BoardStore::Authenticate(const std::string& token) {
    const auto dot = token.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 64) return std::nullopt;
    const std::string id = token.substr(0, dot);
    auto redis = redis_.Take();
    RedisReply stored = redis.Command({"HGET", "cr:tokens", id});
    if (stored.isError()) throw RedisError(stored.text());
    if (stored.isNil()) return std::nullopt;
    const std::string expected = stored.text();
    const std::string given = Sha256Hex(token);
    if (expected.size() != given.size() || CRYPTO_memcmp(expected.data(), given.data(), given.size()) != 0) {
        return std::nullopt;
    }
    return id;
}

void BoardStore::SetName(const std::string& playerId, const std::string& name) {
    auto redis = redis_.Take();
    RedisReply r = redis.Command({"HSET", "cr:names", playerId, name});
    if (r.isError()) throw RedisError(r.text());
}

ReportOutcome BoardStore::Report(const std::string& playerId, const std::string& board,
                                 const std::string& reportId, int64_t score) {
    static const std::string script = kReportScript;
    static const std::string sha = Sha1Hex(script);
    const auto now = clock_();
    const int64_t day = DaysSinceEpoch(now);
    const int64_t minute = std::chrono::duration_cast<std::chrono::minutes>(now.time_since_epoch()).count();
    const std::vector<std::string> keysAndArgs = {
        "5",
        "cr:report:" + playerId + ":" + reportId,
        "cr:rate:" + playerId + ":" + std::to_string(minute),
        BoardKey(board, Span::AllTime),
        BoardKey(board, Span::Day),
        BoardKey(board, Span::Week),
        std::to_string(score),
        playerId,
        std::to_string(SecondsUntilDay(day + 2, now)),
        std::to_string(SecondsUntilDay(MondayOf(day) + 14, now)),
        std::to_string(kReportMemorySeconds),
        std::to_string(reportsPerMinute_),
        std::to_string(2 * kRateWindowSeconds),
    };
    auto redis = redis_.Take();
    std::vector<std::string> cmd = {"EVALSHA", sha};
    cmd.insert(cmd.end(), keysAndArgs.begin(), keysAndArgs.end());
    RedisReply r = redis.Command(cmd);
    if (r.isError() && r.text().rfind("NOSCRIPT", 0) == 0) {
        // Redis forgets scripts when it restarts; the first call after that sends the body.
        cmd[0] = "EVAL";
        cmd[1] = script;
        r = redis.Command(cmd);
    }
    if (r.isError()) throw RedisError(r.text());
    if (r.size() != 2) throw RedisError("unexpected answer to the report script");
    const std::string kind(r.element(0)->str, r.element(0)->len);
    const std::string record(r.element(1)->str, r.element(1)->len);
    ReportOutcome out;
    if (kind == "limited") {
        out.kind = ReportOutcome::Kind::RateLimited;
        return out;
    }
    out.kind = kind == "repeated" ? ReportOutcome::Kind::Repeated : ReportOutcome::Kind::Stored;
    const auto space = record.find(' ');
    out.score = ParseInt(record.substr(0, space));
    out.best = space == std::string::npos ? out.score : ParseInt(record.substr(space + 1));
    return out;
}

std::vector<RankedScore> BoardStore::Top(const std::string& board, Span span, int count,
                                         const std::string& playerId, std::optional<RankedScore>& own) {
    const std::string key = BoardKey(board, span);
    auto redis = redis_.Take();
    auto replies = redis.Pipeline({{"ZREVRANGE", key, "0", std::to_string(count - 1), "WITHSCORES"},
                                   {"ZSCORE", key, playerId}});
    for (const RedisReply& r : replies) {
        if (r.isError()) throw RedisError(r.text());
    }
    std::vector<RankedScore> page;
    const RedisReply& range = replies[0];
    for (size_t i = 0; i + 1 < range.size(); i += 2) {
        RankedScore s;
        s.playerId.assign(range.element(i)->str, range.element(i)->len);
        s.score = ParseInt(std::string(range.element(i + 1)->str, range.element(i + 1)->len));
        // The page starts at the top, so every higher score is above this one on it.
        s.rank = (!page.empty() && page.back().score == s.score) ? page.back().rank
                                                                 : static_cast<int64_t>(page.size()) + 1;
        page.push_back(std::move(s));
    }
    own.reset();
    if (!replies[1].isNil()) {
        RankedScore mine{playerId, 0, ParseInt(replies[1].text())};
        RedisReply higher = redis.Command({"ZCOUNT", key, "(" + std::to_string(mine.score), "+inf"});
        if (higher.isError()) throw RedisError(higher.text());
        mine.rank = higher.integer() + 1;
        own = mine;
    }
    return page;
}

std::vector<std::pair<std::string, std::string>> BoardStore::Names(const std::vector<std::string>& ids) {
    std::vector<std::pair<std::string, std::string>> out;
    if (ids.empty()) return out;
    std::vector<std::string> cmd = {"HMGET", "cr:names"};
    cmd.insert(cmd.end(), ids.begin(), ids.end());
    auto redis = redis_.Take();
    RedisReply r = redis.Command(cmd);
    if (r.isError()) throw RedisError(r.text());
    for (size_t i = 0; i < r.size() && i < ids.size(); ++i) {
        const redisReply* e = r.element(i);
        if (e->type == REDIS_REPLY_STRING) out.emplace_back(ids[i], std::string(e->str, e->len));
    }
    return out;
}
