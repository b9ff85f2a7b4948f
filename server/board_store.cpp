#include "board_store.h"

#include <hiredis/hiredis.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

constexpr long kReportMemorySeconds = 30L * 24 * 3600;
constexpr long kRateWindowSeconds = 60;

// Every script that acts for a player starts by checking its token:
//   KEYS[1] the token's key, KEYS[2] the older hash of tokens; ARGV[1] player id, ARGV[2] token hash
constexpr const char* kAuthorised = R"LUA(
local function authorised()
  local t = redis.call('GET', KEYS[1])
  if not t then t = redis.call('HGET', KEYS[2], ARGV[1]) end
  return t == ARGV[2]
end
)LUA";

// Counts the registration against its source address's minute and stores the token's hash (with
// its expiry) and the name.
//   KEYS: rate counter, token key, older token hash, names
//   ARGV: registrations a minute, rate ttl, player id, token hash, token ttl, name
const LuaScript kRegisterScript(R"LUA(
local n = redis.call('INCR', KEYS[1])
if n == 1 then redis.call('EXPIRE', KEYS[1], ARGV[2]) end
if n > tonumber(ARGV[1]) then return 'limited' end
if redis.call('EXISTS', KEYS[2]) == 1 or redis.call('HEXISTS', KEYS[3], ARGV[3]) == 1 then return 'taken' end
redis.call('SET', KEYS[2], ARGV[4], 'EX', ARGV[5])
redis.call('HSET', KEYS[4], ARGV[3], ARGV[6])
return 'registered'
)LUA");

// Checks the report id, counts the report against the player's minute and keeps the best score on
// every span, in one step: a repeated id is answered from what was stored the first time and
// changes nothing, and two services handling the same report at once cannot both store it. A
// player who reports keeps their token for good.
//   KEYS: token key, older token hash, report record, rate counter, all-time, day, week
//   ARGV: player id, token hash, score, day ttl, week ttl, report ttl, reports a minute, rate ttl
const LuaScript kReportScript(std::string(kAuthorised) + R"LUA(
if not authorised() then return {'unauthorised', ''} end
local prev = redis.call('GET', KEYS[3])
if prev then return {'repeated', prev} end
local n = redis.call('INCR', KEYS[4])
if n == 1 then redis.call('EXPIRE', KEYS[4], ARGV[8]) end
if n > tonumber(ARGV[7]) then return {'limited', ''} end
redis.call('PERSIST', KEYS[1])
-- The all-time best is read first: a report below it leaves the set alone (as ZADD GT would).
local best = redis.call('ZSCORE', KEYS[5], ARGV[1])
if not best or tonumber(best) < tonumber(ARGV[3]) then
  redis.call('ZADD', KEYS[5], 'GT', ARGV[3], ARGV[1])
  best = ARGV[3]
end
-- A day's and a week's set get their expiry with each new member (the first makes the set).
if redis.call('ZADD', KEYS[6], 'GT', ARGV[3], ARGV[1]) == 1 then redis.call('EXPIRE', KEYS[6], ARGV[4]) end
if redis.call('ZADD', KEYS[7], 'GT', ARGV[3], ARGV[1]) == 1 then redis.call('EXPIRE', KEYS[7], ARGV[5]) end
local record = ARGV[3] .. ' ' .. best
redis.call('SET', KEYS[3], record, 'EX', ARGV[6])
return {'stored', record}
)LUA");

// A page in one step: the top of the board, the caller's score and how many are above it. The top
// comes back as one text, "id score id score ...", which costs Redis and the service far less
// than an array of two entries a place (player ids hold no spaces).
//   KEYS: token key, older token hash, board
//   ARGV: player id, token hash, last index of the page
const LuaScript kPageScript(std::string(kAuthorised) + R"LUA(
if not authorised() then return {'unauthorised'} end
local range = table.concat(redis.call('ZREVRANGE', KEYS[3], '0', ARGV[3], 'WITHSCORES'), ' ')
local own = redis.call('ZSCORE', KEYS[3], ARGV[1])
if not own then return {'ok', range} end
return {'ok', range, own, redis.call('ZCOUNT', KEYS[3], '(' .. own, '+inf')}
)LUA");

//   KEYS: token key, older token hash, names
//   ARGV: player id, token hash, the ids asked for...
const LuaScript kNamesScript(std::string(kAuthorised) + R"LUA(
if not authorised() then return {'unauthorised'} end
if #ARGV < 3 then return {'ok', {}} end
return {'ok', redis.call('HMGET', KEYS[3], unpack(ARGV, 3))}
)LUA");

//   KEYS: token key, older token hash, names
//   ARGV: player id, token hash, name
const LuaScript kSetNameScript(std::string(kAuthorised) + R"LUA(
if not authorised() then return 'unauthorised' end
redis.call('HSET', KEYS[3], ARGV[1], ARGV[3])
return 'ok'
)LUA");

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

std::string Text(const redisReply* r) {
    if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS) return std::string(r->str, r->len);
    if (r->type == REDIS_REPLY_INTEGER) return std::to_string(r->integer);
    return {};
}

void NoError(const redisReply* r) {
    if (!r) throw RedisError("no answer");
    if (r->type == REDIS_REPLY_ERROR) throw RedisError(std::string(r->str, r->len));
}

// The first element of an array answer: what the script says happened.
std::string Verdict(const redisReply* r) {
    NoError(r);
    if (r->type != REDIS_REPLY_ARRAY || r->elements < 1) throw RedisError("unexpected answer from a script");
    return Text(r->element[0]);
}

int64_t MinuteOf(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::minutes>(t.time_since_epoch()).count();
}

}  // namespace

LuaScript::LuaScript(std::string text) : body(std::move(text)) {
    unsigned char d[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(body.data()), body.size(), d);
    sha = Hex(d, sizeof d);
}

std::string Sha256Hex(const std::string& text) {
    // Every call with a token hashes it: the digest is looked up once, and each thread keeps its
    // context (the one-shot SHA256() looks the algorithm up, under a lock, on every call).
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!sha256 || !ctx || EVP_DigestInit_ex(ctx.get(), sha256, nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), text.data(), text.size()) != 1 || EVP_DigestFinal_ex(ctx.get(), d, &n) != 1) {
        throw std::runtime_error("cannot hash a token");
    }
    return Hex(d, n);
}

std::optional<Credentials> Credentials::FromToken(const std::string& token) {
    const auto dot = token.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 64) return std::nullopt;
    Credentials c{token.substr(0, dot), Sha256Hex(token)};
    for (char ch : c.playerId) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
        if (!ok) return std::nullopt;
    }
    return c;
}

BoardStore::BoardStore(int reportsPerMinute, int registrationsPerMinute, Clock clock)
    : reportsPerMinute_(reportsPerMinute),
      registrationsPerMinute_(registrationsPerMinute),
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

int BoardStore::SecondsToNextMinute() const {
    const auto now = clock_();
    const auto next = std::chrono::system_clock::time_point{std::chrono::minutes{MinuteOf(now) + 1}};
    return static_cast<int>(std::max<int64_t>(1, std::chrono::ceil<std::chrono::seconds>(next - now).count()));
}

BoardStore::Call BoardStore::Register(const std::string& name, const std::string& source, Registration& made) const {
    // 96 random bits make a clash practically impossible; the script refuses one anyway.
    made.id = RandomHex(12);
    made.token = made.id + "." + RandomHex(32);
    return {&kRegisterScript,
            {"4", "cr:reg:" + source + ":" + std::to_string(MinuteOf(clock_())), "cr:token:" + made.id, "cr:tokens",
             "cr:names", std::to_string(registrationsPerMinute_), std::to_string(2 * kRateWindowSeconds), made.id,
             Sha256Hex(made.token), std::to_string(kTokenSeconds), name}};
}

RegisterOutcome BoardStore::ReadRegister(const redisReply* r) {
    NoError(r);
    const std::string v = Text(r);
    if (v == "registered") return RegisterOutcome::Registered;
    if (v == "taken") return RegisterOutcome::IdTaken;
    if (v == "limited") return RegisterOutcome::RateLimited;
    throw RedisError("unexpected answer to the registration script");
}

BoardStore::Call BoardStore::SetName(const Credentials& who, const std::string& name) const {
    return {&kSetNameScript,
            {"3", "cr:token:" + who.playerId, "cr:tokens", "cr:names", who.playerId, who.tokenHash, name}};
}

bool BoardStore::ReadSetName(const redisReply* r) {
    NoError(r);
    const std::string v = Text(r);
    if (v != "ok" && v != "unauthorised") throw RedisError("unexpected answer to the name script");
    return v == "ok";
}

BoardStore::Call BoardStore::Report(const Credentials& who, const std::string& board, const std::string& reportId,
                                    int64_t score) const {
    const auto now = clock_();
    const int64_t day = DaysSinceEpoch(now);
    return {&kReportScript,
            {"7", "cr:token:" + who.playerId, "cr:tokens", "cr:report:" + who.playerId + ":" + board + ":" + reportId,
             "cr:rate:" + who.playerId + ":" + std::to_string(MinuteOf(now)), BoardKey(board, Span::AllTime),
             BoardKey(board, Span::Day), BoardKey(board, Span::Week), who.playerId, who.tokenHash,
             std::to_string(score), std::to_string(SecondsUntilDay(day + 2, now)),
             std::to_string(SecondsUntilDay(MondayOf(day) + 14, now)), std::to_string(kReportMemorySeconds),
             std::to_string(reportsPerMinute_), std::to_string(2 * kRateWindowSeconds)}};
}

ReportOutcome BoardStore::ReadReport(const redisReply* r) {
    const std::string kind = Verdict(r);
    ReportOutcome out;
    if (kind == "unauthorised") {
        out.kind = ReportOutcome::Kind::Unauthorised;
        return out;
    }
    if (kind == "limited") {
        out.kind = ReportOutcome::Kind::RateLimited;
        return out;
    }
    if ((kind != "repeated" && kind != "stored") || r->elements != 2) {
        throw RedisError("unexpected answer to the report script");
    }
    out.kind = kind == "repeated" ? ReportOutcome::Kind::Repeated : ReportOutcome::Kind::Stored;
    const std::string record = Text(r->element[1]);
    const auto space = record.find(' ');
    out.score = ParseInt(record.substr(0, space));
    out.best = space == std::string::npos ? out.score : ParseInt(record.substr(space + 1));
    return out;
}

BoardStore::Call BoardStore::Page(const Credentials& who, const std::string& board, Span span, int count) const {
    return {&kPageScript,
            {"3", "cr:token:" + who.playerId, "cr:tokens", BoardKey(board, span), who.playerId, who.tokenHash,
             std::to_string(count - 1)}};
}

PageOutcome BoardStore::ReadPage(const redisReply* r) {
    PageOutcome out;
    const std::string kind = Verdict(r);
    if (kind == "unauthorised") {
        out.authorised = false;
        return out;
    }
    if (kind != "ok" || r->elements < 2 || r->element[1]->type != REDIS_REPLY_STRING) {
        throw RedisError("unexpected answer to the page script");
    }
    const std::string_view range(r->element[1]->str, r->element[1]->len);
    out.scores.reserve(static_cast<size_t>(std::count(range.begin(), range.end(), ' ') + 1) / 2);
    for (size_t at = 0; at < range.size();) {
        const size_t idEnd = range.find(' ', at);
        if (idEnd == std::string_view::npos) throw RedisError("unexpected answer to the page script");
        size_t scoreEnd = range.find(' ', idEnd + 1);
        if (scoreEnd == std::string_view::npos) scoreEnd = range.size();
        RankedScore s;
        s.playerId = std::string(range.substr(at, idEnd - at));
        s.score = ParseInt(std::string(range.substr(idEnd + 1, scoreEnd - idEnd - 1)));
        at = scoreEnd + 1;
        // The page starts at the top, so every higher score is above this one on it.
        s.rank = (!out.scores.empty() && out.scores.back().score == s.score) ? out.scores.back().rank
                                                                             : static_cast<int64_t>(out.scores.size()) + 1;
        out.scores.push_back(std::move(s));
    }
    if (r->elements >= 4) out.own = RankedScore{{}, r->element[3]->integer + 1, ParseInt(Text(r->element[2]))};
    return out;
}

BoardStore::Call BoardStore::Names(const Credentials& who, const std::vector<std::string>& ids) const {
    Call c{&kNamesScript, {"3", "cr:token:" + who.playerId, "cr:tokens", "cr:names", who.playerId, who.tokenHash}};
    c.keysAndArgs.insert(c.keysAndArgs.end(), ids.begin(), ids.end());
    return c;
}

NamesOutcome BoardStore::ReadNames(const redisReply* r, const std::vector<std::string>& ids) {
    NamesOutcome out;
    const std::string kind = Verdict(r);
    if (kind == "unauthorised") {
        out.authorised = false;
        return out;
    }
    if (kind != "ok" || r->elements < 2 || r->element[1]->type != REDIS_REPLY_ARRAY) {
        throw RedisError("unexpected answer to the profiles script");
    }
    const redisReply* names = r->element[1];
    for (size_t i = 0; i < names->elements && i < ids.size(); ++i) {
        if (names->element[i]->type == REDIS_REPLY_STRING) out.profiles.emplace_back(ids[i], Text(names->element[i]));
    }
    return out;
}
