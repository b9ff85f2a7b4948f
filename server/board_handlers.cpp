/*
 * Turns each leaderboard request into one Redis script or command and its reply into an HTTP
 * answer. Handle settles the origin, path, method, board and token in that order, then passes a
 * Call to the handler for the path. The handler reads its fields, sends its script and returns;
 * the rest runs later, in a closure made by Call::Then. By then the Call is gone, so closures hold
 * copies of what they need and a shared Trail for log lines. Whatever path is taken, respond is to
 * be called once.
 */
#include "board_handlers.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "board_validation.h"
#include "primary_locator.h"
#include "redis_link.h"

namespace bv = board_validation;
using nlohmann::json;

namespace {

// Dumps compactly, without indentation. With the library's default handler, dump would throw on
// invalid UTF-8; replace puts U+FFFD there, so an error answer can still be built.
HttpResponse Json(int status, const json& body) {
    // Parser messages may quote the bytes that broke them, which need not be UTF-8.
    return {status, body.dump(-1, ' ', false, json::error_handler_t::replace), 0};
}

HttpResponse Error(int status, const std::string& message, int retryAfter = 0) {
    HttpResponse r = Json(status, json{{"error", message}});
    r.retryAfter = retryAfter;
    return r;
}

// AllTime leaves through break, so the final return serves it and also gives the function a value
// on every path.
const char* SpanName(Span s) {
    switch (s) {
        case Span::Day: return "day";
        case Span::Week: return "week";
        case Span::AllTime: break;
    }
    return "all";
}

// The answers served most are written directly; what goes into them is checked text (board and
// report ids, player ids) and numbers, escaped all the same.
void AppendString(std::string& out, std::string_view s) {
    // Writes s as a quoted JSON string: a"b comes out as "a\"b". Bytes from 0x80 up pass through
    // unchanged, so the text must already be UTF-8.
    out += '"';
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

// Gives for example {"id":"p1","rank":3,"score":120}; AppendPage-style separators between entries
// are the caller's business.
void AppendEntry(std::string& out, const RankedScore& s) {
    out += "{\"id\":";
    AppendString(out, s.playerId);
    out += ",\"rank\":";
    out += std::to_string(s.rank);
    out += ",\"score\":";
    out += std::to_string(s.score);
    out += '}';
}

// "/v1/boards/<board>/<what>": the board id and what, or nothing.
std::optional<std::pair<std::string, std::string>> BoardPath(const std::string& path) {
    static const std::string prefix = "/v1/boards/";
    if (path.rfind(prefix, 0) != 0) return std::nullopt;
    // The prefix is 11 characters long. In "/v1/boards/spring/page" the next slash is at 17, so
    // the board is the 6 characters from 11, "spring", and the rest is "page".
    const size_t slash = path.find('/', prefix.size());
    if (slash == std::string::npos) return std::nullopt;
    std::string board = path.substr(prefix.size(), slash - prefix.size());
    std::string what = path.substr(slash + 1);
    // The rest must match whole, so a longer path such as "spring/page/x" is no board path and
    // ends as a 404 in Handle.
    if (!bv::IsIdText(board) || (what != "reports" && what != "page")) return std::nullopt;
    return std::make_pair(std::move(board), std::move(what));
}

}  // namespace

namespace {
// What the log lines of a request name, kept for its replies: built once a request and shared by
// its reply handlers, so that a request that goes well builds no log text.
struct Trail {
    std::string what;    // "POST /v1/boards/<board>/reports"
    std::string peer;    // the client's address
    std::string player;  // the player the token claims to be, once read

    std::string From() const { return what + " from " + peer; }
    // The log names the player a wrong token claims to be, never the token.
    std::string WrongToken() const {
        // The claimed id comes from the client's own token, so it enters the log only if it has
        // the form of a player id.
        return "401 " + From() + ": wrong token" + (bv::LooksLikePlayerId(player) ? " for player " + player : std::string());
    }
};
}  // namespace

// One request on its way: what it asked, and how to answer it.
struct BoardHandlers::Call {
    // The request, the peer and the Call itself are usable only until Handle returns. A reply
    // handler must not capture them by reference.
    const HttpRequest& req;
    const std::string& peer;
    RedisLink& redis;
    BoardHandlers::Respond respond;
    const BoardHandlers& handlers;
    std::shared_ptr<Trail> trail;

    void Answer(HttpResponse r) const { respond(std::move(r)); }
    void Refuse(int status, const std::string& message, const std::string& player = {}, int retryAfter = 0) const {
        // Refusals for a token or a rate limit are logged even without verbose; the others would
        // fill the log with clients' ordinary mistakes.
        if (handlers.options_.verbose || status == 429 || status == 401) {
            handlers.Log(std::to_string(status) + " " + req.method + " " + req.path + " from " + peer +
                         (player.empty() ? "" : " player " + player) + ": " + message);
        }
        respond(Error(status, message, retryAfter));
    }
    // A reply handler that turns "Redis away" into 503 and a broken answer into 500, and otherwise
    // runs read with the reply. It outlives the request, so it copies what it logs.
    template <typename Read>
    RedisLink::Done Then(Read read) const {
        // respond and trail are copied into the closure, but the handlers are held by reference,
        // so this BoardHandlers must outlive every reply still pending.
        return [respond = respond, trail = trail, &h = handlers, read](const redisReply* reply,
                                                                        const std::string& unavailable) {
            // A null reply means Redis gave no answer. It ends here, so read may use its reply
            // pointer without a check.
            if (!reply) {
                h.LogUnavailable("503 " + trail->what + ": " + unavailable);
                return respond(Error(503, "the leaderboard's store cannot be reached; try again later"));
            }
            // Since an exception here sends a 500, read must call respond as its last step;
            // throwing after that would answer the request twice. The exception's text goes to the
            // log and the client gets only a general message.
            try {
                read(reply, respond);
            } catch (const std::exception& e) {
                h.Log("500 " + trail->what + ": " + e.what());
                respond(Error(500, "internal error"));
            }
        };
    }
};

// The three references are kept, not copied, so their objects must outlive this one. A negative
// replicaWaitMs means not set: 100 ms with sentinels, 0 without. An explicit 0 turns the wait off
// even with sentinels.
BoardHandlers::BoardHandlers(const BoardServiceOptions& options, const BoardStore& store, const PrimaryLocator& primary)
    : options_(options),
      store_(store),
      primary_(primary),
      replicaWaitMs_(options.replicaWaitMs >= 0 ? options.replicaWaitMs : (options.sentinels.empty() ? 0 : 100)) {}

void BoardHandlers::Log(std::string_view line) const {
    if (options_.log) {
        options_.log(line);
    } else {
        // A string_view need not end in a null byte, so its length is passed as the precision.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

void BoardHandlers::LogUnavailable(const std::string& line) const {
    // While Redis is away every request fails alike: the first of each second is logged, and how
    // many more there were.
    const auto second = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::steady_clock::now().time_since_epoch()).count();
    // The count is carried out of the locked block so that the log is written without the mutex
    // held. Five failures in second 100 log one line and fold four; the next failure, say in
    // second 103, first reports those four and then logs itself.
    long folded = 0;
    {
        std::lock_guard<std::mutex> lock(unavailableMutex_);
        if (second == unavailableSecond_) {
            ++unavailableFolded_;
            return;
        }
        folded = unavailableFolded_;
        unavailableFolded_ = 0;
        unavailableSecond_ = second;
    }
    if (folded > 0) Log("503: " + std::to_string(folded) + " more answers like the last in that second");
    Log(line);
}

void BoardHandlers::Handle(const HttpRequest& req, const std::string& peer, RedisLink& redis, Respond respond) const {
    // A page of an allowed origin (the game's web version) may read the answers from its scripts;
    // the browser asks first with a preflight for calls that carry the token or a JSON body.
    const bool allowedOrigin = !req.origin.empty() && options_.allowedOrigins.count(req.origin) > 0;
    // Wrapping respond before anything is answered puts the origin on every answer, refusals and
    // late replies included. The origin is copied because the request may be gone when Redis
    // answers.
    if (allowedOrigin) {
        respond = [respond = std::move(respond), origin = req.origin](HttpResponse r) {
            r.allowOrigin = origin;
            respond(std::move(r));
        };
    }
    // A preflight is answered before routing, whatever its path, and carries no token to check.
    // One without an Origin header is refused too, as allowedOrigin is then false.
    if (req.method == "OPTIONS") {
        if (!allowedOrigin) {
            Log("403 OPTIONS " + req.path + " from " + peer + ": origin '" + req.origin + "' not allowed");
            return respond(Error(403, "this origin may not call the leaderboard"));
        }
        HttpResponse r;
        r.status = 204;
        r.preflight = true;
        return respond(std::move(r));
    }
    // respond is moved into the call, so from here on answers must go through call, in the catch
    // blocks as well.
    const Call call{req, peer, redis, std::move(respond), *this,
                    std::make_shared<Trail>(Trail{req.method + " " + req.path, peer, {}})};
    try {
        const auto board = BoardPath(req.path);
        const bool known = req.path == "/v1/players" || req.path == "/v1/players/me/name" ||
                           req.path == "/v1/profiles" || req.path == "/v1/health" || board;
        if (!known) return call.Refuse(404, "no such call");
        // The path alone fixes the method: PUT for the name, GET for health and a board's page,
        // POST for the rest. An unknown path has already had its 404, so 405 is given only for
        // paths that exist.
        const char* method = req.path == "/v1/players/me/name" ? "PUT"
                             : req.path == "/v1/health" || (board && board->second == "page") ? "GET"
                                                                                              : "POST";
        if (req.method != method) return call.Refuse(405, "this call wants " + std::string(method));
        // These two come before the token check: whoever registers has no token yet, and health
        // acts for no player.
        if (req.path == "/v1/players") return Register(call);
        if (req.path == "/v1/health") return Health(call);
        if (board && !options_.boards.count(board->first)) {
            return call.Refuse(404, "unknown leaderboard '" + board->first + "'");
        }

        // Every other call acts for a player.
        const std::string prefix = "Bearer ";
        if (req.authorization.empty()) return call.Refuse(401, "this call needs the player's token");
        std::optional<Credentials> who;
        // Only the form of the token is checked here. Whether it belongs to the player shows in
        // the script's reply, which each handler checks for itself.
        if (req.authorization.rfind(prefix, 0) == 0) who = Credentials::FromToken(req.authorization.substr(prefix.size()));
        if (!who) return call.Refuse(401, "the token is not valid");
        if (req.path == "/v1/players/me/name") return SetName(call, *who);
        if (req.path == "/v1/profiles") return Profiles(call, *who);
        // board holds a value here, since every other known path has returned above. A new path
        // added to known needs its own return before this line.
        if (board->second == "reports") return Report(call, *who, board->first);
        return Page(call, *who, board->first);
    } catch (const BadInput& bad) {
        if (options_.verbose) Log("400 " + req.method + " " + req.path + " from " + peer + ": " + bad.what());
        call.Answer(Error(400, bad.what()));
    } catch (const std::exception& e) {
        // Reached only by exceptions thrown before the handler returns; those thrown while a reply
        // is read are caught in Then.
        Log("500 " + req.method + " " + req.path + ": " + e.what());
        call.Answer(Error(500, "internal error"));
    }
}

void BoardHandlers::Register(const Call& call) const {
    const std::string name = bv::RegistrationName(call.req.body);
    // Shared because the id and token must live until the reply is read, and a closure kept in a
    // std::function has to be copyable.
    auto made = std::make_shared<Registration>();
    BoardStore::Call script = store_.Register(name, call.peer, *made);
    const std::string peer = call.peer;
    const bool verbose = options_.verbose;
    const int limit = store_.registrationsPerMinute();
    // Taken when the script is built, so the wait told to the client counts from then and not from
    // the reply.
    const int retryAfter = store_.SecondsToNextMinute();
    call.redis.Script(*script.script, std::move(script.keysAndArgs),
                      call.Then([this, made, name, peer, verbose, limit, retryAfter](const redisReply* r, const Respond& respond) {
                          switch (BoardStore::ReadRegister(r)) {
                              case RegisterOutcome::IdTaken:
                                  // Then catches this, logs it and answers 500.
                                  throw RedisError("a fresh player id was taken");
                              case RegisterOutcome::RateLimited:
                                  Log("429 POST /v1/players from " + peer + ": more than " + std::to_string(limit) +
                                      " registrations this minute");
                                  return respond(Error(429, "too many registrations from this address; at most " +
                                                                std::to_string(limit) + " a minute",
                                                       retryAfter));
                              case RegisterOutcome::Registered:
                                  break;
                          }
                          if (verbose) Log("201 registered player " + made->id);
                          respond(Json(201, json{{"id", made->id}, {"token", made->token}, {"name", name}}));
                      }));
}

void BoardHandlers::SetName(const Call& call, const Credentials& who) const {
    const json doc = bv::ParseObject(call.req.body);
    const std::string name = bv::Name(doc, "name");
    BoardStore::Call script = store_.SetName(who, name);
    // Set before the script is sent, because the reply handler names this player if the token
    // proves wrong.
    call.trail->player = who.playerId;
    call.redis.Script(*script.script, std::move(script.keysAndArgs),
                      call.Then([this, id = who.playerId, name, trail = call.trail](const redisReply* r, const Respond& respond) {
                          if (!BoardStore::ReadSetName(r)) {
                              Log(trail->WrongToken());
                              return respond(Error(401, "the token is not valid"));
                          }
                          respond(Json(200, json{{"id", id}, {"name", name}}));
                      }));
}

void BoardHandlers::Report(const Call& call, const Credentials& who, const std::string& board) const {
    const json doc = bv::ParseObject(call.req.body);
    const std::string reportId = bv::ReportId(doc);
    const int64_t score = bv::Score(doc);
    BoardStore::Call script = store_.Report(who, board, reportId, score);
    call.trail->player = who.playerId;
    // The closure refers to the link itself, not to call, which is gone by the time the reply
    // comes. The link must therefore outlive the reply.
    RedisLink& redis = call.redis;
    // A primary without replicas has nobody a failover could promote: its own append-only file
    // holds the report, and a replica that joins later copies it.
    const int wait = primary_.replicas() > 0 ? replicaWaitMs_ : 0;
    call.redis.Script(
        *script.script, std::move(script.keysAndArgs),
        call.Then([this, reportId, &redis, wait, trail = call.trail](const redisReply* r, const Respond& respond) {
            const ReportOutcome out = BoardStore::ReadReport(r);
            if (out.kind == ReportOutcome::Kind::Unauthorised) {
                Log(trail->WrongToken());
                return respond(Error(401, "the token is not valid"));
            }
            if (out.kind == ReportOutcome::Kind::RateLimited) {
                Log("429 " + trail->From() + " player " + trail->player + ": more than " +
                    std::to_string(store_.reportsPerMinute()) + " reports this minute");
                return respond(Error(429, "too many reports; at most " + std::to_string(store_.reportsPerMinute()) +
                                              " a minute",
                                     60));
            }
            // The body reads like {"reportId":"r1","score":120,"best":150,"repeated":false}. Score
            // and best are taken from the script's reply, not from the request.
            HttpResponse ok{200, "{\"reportId\":", 0};
            AppendString(ok.body, reportId);
            ok.body += ",\"score\":" + std::to_string(out.score) + ",\"best\":" + std::to_string(out.best) +
                       ",\"repeated\":" + (out.kind == ReportOutcome::Kind::Repeated ? "true}" : "false}");
            if (wait <= 0) return respond(std::move(ok));
            // Acknowledged only once a replica holds it, so a failover cannot lose it. A repeat is
            // waited for too: its first answer may never have reached a replica.
            redis.Command({"WAIT", "1", std::to_string(wait)},
                          [this, ok = std::move(ok), respond, trail](const redisReply* w, const std::string& unavailable) {
                              // WAIT returns how many replicas have acknowledged the writes of its
                              // own connection, so it must go over the link that ran the script.
                              // On a timeout it returns the number reached, and 0 is a failure
                              // here. The 503 undoes nothing: the primary keeps the report, and
                              // sending the same report id again waits anew.
                              if (!w || w->type != REDIS_REPLY_INTEGER || w->integer < 1) {
                                  LogUnavailable("503 " + trail->From() + ": no replica confirmed the report" +
                                      (unavailable.empty() ? "" : " (" + unavailable + ")"));
                                  return respond(Error(503, "the report is not yet safely stored; try again later"));
                              }
                              // ok is const inside this closure, so it is copied, not moved.
                              respond(ok);
                          });
        }));
}

void BoardHandlers::Page(const Call& call, const Credentials& who, const std::string& board) const {
    const Span span = bv::SpanOf(call.req.param("span"));
    const int count = bv::Count(call.req.param("count"));
    BoardStore::Call script = store_.Page(who, board, span, count);
    call.trail->player = who.playerId;
    call.redis.Script(*script.script, std::move(script.keysAndArgs),
                      call.Then([this, board, span, trail = call.trail](const redisReply* r, const Respond& respond) {
                          PageOutcome page = BoardStore::ReadPage(r);
                          if (!page.authorised) {
                              Log(trail->WrongToken());
                              return respond(Error(401, "the token is not valid"));
                          }
                          HttpResponse answer{200, "{\"board\":", 0};
                          // A rough size to spare the string from growing step by step: ten scores
                          // reserve 704 bytes. Longer text still fits, as the string grows.
                          answer.body.reserve(64 + 64 * page.scores.size());
                          AppendString(answer.body, board);
                          answer.body += ",\"player\":";
                          if (page.own) {
                              // The player's own entry gets its id from the token's player, which
                              // the trail kept, before it is written. Without an own entry the
                              // field is null.
                              page.own->playerId = trail->player;
                              AppendEntry(answer.body, *page.own);
                          } else {
                              answer.body += "null";
                          }
                          answer.body += ",\"scores\":[";
                          for (size_t i = 0; i < page.scores.size(); ++i) {
                              if (i) answer.body += ',';
                              AppendEntry(answer.body, page.scores[i]);
                          }
                          answer.body += "],\"span\":";
                          AppendString(answer.body, SpanName(span));
                          answer.body += '}';
                          respond(std::move(answer));
                      }));
}

void BoardHandlers::Profiles(const Call& call, const Credentials& who) const {
    const json doc = bv::ParseObject(call.req.body);
    std::vector<std::string> ids = bv::Ids(doc);
    // The script must be built before ids is moved into the reply handler below, which needs the
    // list again to read the reply.
    BoardStore::Call script = store_.Names(who, ids);
    call.trail->player = who.playerId;
    call.redis.Script(*script.script, std::move(script.keysAndArgs),
                      call.Then([this, ids = std::move(ids), trail = call.trail](const redisReply* r, const Respond& respond) {
                          const NamesOutcome names = BoardStore::ReadNames(r, ids);
                          if (!names.authorised) {
                              Log(trail->WrongToken());
                              return respond(Error(401, "the token is not valid"));
                          }
                          json profiles = json::array();
                          // Names are free text, so they go through the JSON library rather than
                          // the hand-written path used for pages.
                          for (const auto& [id, name] : names.profiles) profiles.push_back(json{{"id", id}, {"name", name}});
                          respond(Json(200, json{{"profiles", std::move(profiles)}}));
                      }));
}

void BoardHandlers::Health(const Call& call) const {
    call.redis.Command({"PING"}, call.Then([](const redisReply* r, const Respond& respond) {
        // An error reply is still a reply, so Then does not take it for an absent Redis. Throwing
        // makes it a 500, where no reply at all gives 503.
        if (r->type == REDIS_REPLY_ERROR) throw RedisError(std::string(r->str, r->len));
        respond(Json(200, json{{"status", "ok"}}));
    }));
}
