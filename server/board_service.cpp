/*
 * Answers the leaderboard's HTTP calls by turning each request into checked values, passing them
 * to the store and writing the outcome as JSON. The constructor configures the server and
 * registers the routes; Bind has to succeed before Serve, which blocks until Stop is called from
 * another thread. The checking helpers throw BadInput, and the wrapper that Routes puts round the
 * handlers turns it into an error answer, so a handler is a row of checks, a store call and one
 * Send. Handlers run at once on several pool threads and share the options, the store and the
 * Redis connections.
 */
#include "board_service.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace {

using nlohmann::json;

// These limits are also spelled out as digits in the error messages below; change both together.
constexpr int kMaxDepth = 16;
constexpr size_t kMaxIdLength = 64;
constexpr size_t kMaxProfiles = 100;
constexpr int kMaxPage = 100;
constexpr int64_t kMaxScore = 2147483647;

// Thrown by value and not derived from std::exception, so only its own catch clause in Routes
// turns it into an answer. The message reaches the client word for word.
struct BadInput {
    int status;
    std::string message;
};

// Indent -1 keeps the JSON on one line and false leaves non-ASCII text as UTF-8. The default error
// handler would throw on a bad byte, even while an error answer is being written.
void Send(httplib::Response& res, int status, const json& body) {
    res.status = status;
    // Parser messages may quote the bytes that broke them, which need not be UTF-8.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void SendError(httplib::Response& res, int status, const std::string& message) {
    Send(res, status, json{{"error", message}});
}

// The parser recurses once a level; deep nesting is refused before it can exhaust the stack.
bool NestedTooDeep(std::string_view text) {
    // Stray closers can take this below zero, which does no harm: the parser stops at the first of
    // them.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so in "a\"[" the inner quote does not end the string
            // and the bracket is not counted. A backslash as the last byte just ends the loop.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Sixteen open brackets pass; the seventeenth makes depth 17 and is refused.
            if (++depth > kMaxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// An empty body fails here as malformed, so a call whose body is optional has to test for that
// first.
json ParseObject(const std::string& body) {
    if (NestedTooDeep(body)) throw BadInput{400, "malformed JSON: nested deeper than 16 levels"};
    json doc;
    try {
        doc = json::parse(body);
    } catch (const json::exception& e) {
        throw BadInput{400, std::string("malformed JSON: ") + e.what()};
    }
    if (!doc.is_object()) throw BadInput{400, "the body must be a JSON object"};
    return doc;
}

// The number of characters of s, or nothing when s is not UTF-8 or holds a control character.
std::optional<size_t> PrintableLength(const std::string& s) {
    // Counts code points, not bytes: a two-byte "é" adds 1. Empty text gives 0, which is not the
    // same as nothing.
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++count) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        // least is the smallest code point that needs a sequence of this length. It refuses
        // overlong forms: C0 AF decodes to 0x2F, below 0x80.
        uint32_t cp = 0, least = 0;
        if (c < 0x80) { n = 1; cp = c; }
        else if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1F; least = 0x80; }
        else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0F; least = 0x800; }
        else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07; least = 0x10000; }
        else return std::nullopt;
        // Has to come before the loop, which reads up to s[i + n - 1].
        if (i + n > s.size()) return std::nullopt;
        for (size_t k = 1; k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return std::nullopt;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Besides overlong forms this refuses values past the end of Unicode and the UTF-16
        // surrogates.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        // Control characters, DEL and the Unicode line and paragraph separators, which could break
        // a name over several lines.
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) return std::nullopt;
        i += n;
    }
    return count;
}

std::string ValidName(const json& doc, const char* field) {
    auto it = doc.find(field);
    if (it == doc.end()) throw BadInput{400, std::string("'") + field + "' is missing"};
    if (!it->is_string()) throw BadInput{400, std::string("'") + field + "' must be a string"};
    const std::string name = it->get<std::string>();
    const auto length = PrintableLength(name);
    if (!length) throw BadInput{400, "the name must be UTF-8 text without control characters"};
    // Also catches the empty string, where the search finds nothing either. Spaces round other
    // text are kept, not trimmed.
    if (name.find_first_not_of(' ') == std::string::npos) throw BadInput{400, "the name must not be empty"};
    if (*length > BoardService::kMaxNameLength) throw BadInput{400, "the name is longer than 32 characters"};
    return name;
}

// The store joins player, board and report id with ':' into a Redis key; as ':' is refused here,
// an id cannot run into its neighbours. Bytes equal characters, since only ASCII passes.
bool IsIdText(const std::string& s) {
    if (s.empty() || s.size() > kMaxIdLength) return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

int64_t ValidScore(const json& doc) {
    auto it = doc.find("score");
    if (it == doc.end()) throw BadInput{400, "'score' is missing"};
    // Must be asked first, because is_number_integer() is true for unsigned values too. The parser
    // stores 5 as unsigned, -5 as signed and 5.0 or 1e3 as floating point.
    if (it->is_number_unsigned()) {
        const auto v = it->get<uint64_t>();
        // Compared while still unsigned; casting first could turn a huge value negative.
        if (v > static_cast<uint64_t>(kMaxScore)) throw BadInput{400, "'score' is outside 0 ... 2147483647"};
        return static_cast<int64_t>(v);
    }
    if (it->is_number_integer()) throw BadInput{400, "'score' is outside 0 ... 2147483647"};  // negative
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // Whole numbers too big for 64 bits arrive as doubles and get the range message. 5.0 is in
        // range but still refused, as only integer notation is accepted.
        if (d < 0 || d > kMaxScore) throw BadInput{400, "'score' is outside 0 ... 2147483647"};
        throw BadInput{400, "'score' must be a whole number"};
    }
    throw BadInput{400, "'score' must be a number"};
}

Span ValidSpan(const std::string& s) {
    // A missing parameter arrives here as empty text and means the all-time board.
    if (s.empty() || s == "all") return Span::AllTime;
    if (s == "day") return Span::Day;
    if (s == "week") return Span::Week;
    throw BadInput{400, "'span' must be all, day or week"};
}

const char* SpanName(Span s) {
    switch (s) {
        case Span::Day: return "day";
        case Span::Week: return "week";
        case Span::AllTime: break;
    }
    return "all";
}

int ValidCount(const httplib::Request& req) {
    if (!req.has_param("count")) return 10;
    const std::string s = req.get_param_value("count");
    // At most three digits means at most 999, so stoi below can neither throw nor overflow. "007"
    // counts as 7, while "count=" is refused rather than given the default.
    if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos) {
        throw BadInput{400, "'count' must be a whole number from 1 to 100"};
    }
    const int n = std::stoi(s);
    if (n < 1 || n > kMaxPage) throw BadInput{400, "'count' must be a whole number from 1 to 100"};
    return n;
}

json Entry(const RankedScore& s) {
    return json{{"id", s.playerId}, {"rank", s.rank}, {"score", s.score}};
}

// The form the store gives new ids: 12 random bytes as 24 lowercase hex digits. Decides whether a
// claimed id may appear in the log.
bool LooksLikePlayerId(std::string_view s) {
    return s.size() == 24 && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

// The listening socket is protected in httplib::Server.
class BoardService::HttpServer : public httplib::Server {
public:
    // Holds a usable socket only after a successful bind.
    int socket() const { return svr_sock_; }
};

// The initialisers read options_, not the moved-from parameter, so options_ has to be declared
// before the members built from it.
BoardService::BoardService(BoardServiceOptions options)
    : options_(std::move(options)),
      redis_(options_.redisAddress, options_.redisPassword),
      store_(redis_, options_.reportsPerMinute, options_.clock),
      http_(std::make_unique<HttpServer>()) {
    // A pool without workers would accept connections and never serve them, so zero or less
    // becomes one.
    const int threads = std::max(1, options_.threads);
    // The server calls this when it starts listening and owns the pool it gets; threads is copied,
    // as the constructor has returned by then.
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http_->set_payload_max_length(kMaxBody);
    http_->set_keep_alive_max_count(1000);
    // Answers are small: without this, Nagle's algorithm holds each one for the client's delayed ack.
    http_->set_tcp_nodelay(true);
    Routes();
}

BoardService::~BoardService() { Stop(); }

int BoardService::Bind(const std::string& host, int port) {
    // bind_to_any_port already gives the port or -1, while bind_to_port only tells success, so its
    // result is mapped to the same form.
    const int bound = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
    // cpp-httplib listens with a backlog of 5, which drops connections when many clients (or a load
    // balancer's pool) connect at once; listening again on the socket only raises the backlog.
    if (bound > 0) ::listen(static_cast<HttpServer&>(*http_).socket(), 1024);
    return bound;
}

void BoardService::Serve() { http_->listen_after_bind(); }

// The destructor calls this again, so a second call must do nothing.
void BoardService::Stop() {
    if (http_) http_->stop();
}

void BoardService::Log(std::string_view line) const {
    // Called from several pool threads at once; a log function given in the options has to cope
    // with that.
    if (options_.log) {
        options_.log(line);
    } else {
        // A string_view need not end in a zero byte, hence the explicit length.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

void BoardService::Routes() {
    using httplib::Request;
    using httplib::Response;

    // Every handler runs inside this: bad input, a missing player and an unreachable Redis become
    // their answers, and refusals are logged (never with the token).
    auto guarded = [this](bool authorised, auto body) {
        // Copies authorised and body, because requests arrive long after Routes has returned.
        return [this, authorised, body](const Request& req, Response& res) {
            // Declared outside the try so that the catch below can name the player in the log.
            // Stays empty on calls without a token.
            std::string player;
            try {
                if (authorised) {
                    const std::string header = req.get_header_value("Authorization");
                    const std::string prefix = "Bearer ";
                    if (header.empty()) {
                        Log("401 " + req.method + " " + req.path + " from " + req.remote_addr + ": no token");
                        return SendError(res, 401, "this call needs the player's token");
                    }
                    std::optional<std::string> id;
                    // rfind from position 0 tests for the prefix only. Another scheme leaves id
                    // empty and is answered like a wrong token.
                    if (header.rfind(prefix, 0) == 0) id = store_.Authenticate(header.substr(prefix.size()));
                    if (!id) {
                        const std::string token = header.rfind(prefix, 0) == 0 ? header.substr(prefix.size()) : "";
                        // The text before the dot is the id, the rest the secret. Without a dot
                        // this is the whole token, which is why the log line takes it only when it
                        // looks like an id.
                        const std::string claimed = token.substr(0, token.find('.'));
                        Log("401 " + req.method + " " + req.path + " from " + req.remote_addr + ": wrong token" +
                            (LooksLikePlayerId(claimed) ? " for player " + claimed : std::string()));
                        return SendError(res, 401, "the token is not valid");
                    }
                    player = *id;
                }
                body(req, res, player);
            } catch (const BadInput& bad) {
                // Ordinary bad input is logged only when verbose, a rate limit always.
                if (options_.verbose || bad.status == 429) {
                    Log(std::to_string(bad.status) + " " + req.method + " " + req.path +
                        (player.empty() ? "" : " player " + player) + ": " + bad.message);
                }
                SendError(res, bad.status, bad.message);
            } catch (const RedisUnavailable& e) {
                // The cause goes to the log; the client gets a fixed text, as it does for the
                // internal error below.
                Log("503 " + req.method + " " + req.path + ": " + e.what());
                SendError(res, 503, "the leaderboard's store cannot be reached; try again later");
            } catch (const std::exception& e) {
                Log("500 " + req.method + " " + req.path + ": " + e.what());
                SendError(res, 500, "internal error");
            }
        };
    };

    auto knownBoard = [this](const std::string& board) {
        // Boards come from the options, not from Redis; otherwise a report to any well-formed name
        // would create a new board.
        if (!options_.boards.count(board)) throw BadInput{404, "unknown leaderboard '" + board + "'"};
    };

    http_->Post("/v1/players", guarded(false, [this](const Request& req, Response& res, const std::string&) {
        std::string name = "Player";
        // No body, or an object without "name", registers as "Player"; a name that is present must
        // be valid.
        if (!req.body.empty()) {
            const json doc = ParseObject(req.body);
            if (doc.contains("name")) name = ValidName(doc, "name");
        }
        const Registration r = store_.Register(name);
        if (options_.verbose) Log("201 registered player " + r.id);
        // The store keeps only the token's hash, so the token cannot be handed out again later.
        Send(res, 201, json{{"id", r.id}, {"token", r.token}, {"name", name}});
    }));

    http_->Put("/v1/players/me/name", guarded(true, [this](const Request& req, Response& res, const std::string& player) {
        const json doc = ParseObject(req.body);
        const std::string name = ValidName(doc, "name");
        store_.SetName(player, name);
        Send(res, 200, json{{"id", player}, {"name", name}});
    }));

    // A name that does not fit the pattern matches no route and gets "no such call"; one that fits
    // but is not configured gets "unknown leaderboard". Both are 404.
    http_->Post(R"(/v1/boards/([A-Za-z0-9_-]{1,64})/reports)",
                guarded(true, [this, knownBoard](const Request& req, Response& res, const std::string& player) {
                    const std::string board = req.matches[1];
                    knownBoard(board);
                    const json doc = ParseObject(req.body);
                    // An iterator into doc, used until the answer is built, so doc must stay alive
                    // and unchanged.
                    auto rid = doc.find("reportId");
                    if (rid == doc.end()) throw BadInput{400, "'reportId' is missing"};
                    // The type is tested first: get on a non-string throws a JSON exception, which
                    // would end as a 500.
                    if (!rid->is_string() || !IsIdText(rid->get<std::string>())) {
                        throw BadInput{400, "'reportId' must be 1 to 64 letters, digits, '-' or '_'"};
                    }
                    const int64_t score = ValidScore(doc);
                    // A repeated id is answered from the first outcome. If 50 was reported while
                    // the best was 80, a retry gets score 50 and best 80 even if it now sends 60,
                    // and it does not count against the minute.
                    const ReportOutcome out = store_.Report(player, board, rid->get<std::string>(), score);
                    if (out.kind == ReportOutcome::Kind::RateLimited) {
                        // Set before the throw: the error answer replaces only status and body, so
                        // this header survives.
                        res.set_header("Retry-After", "60");
                        throw BadInput{429, "too many reports; at most " + std::to_string(options_.reportsPerMinute) +
                                                " a minute"};
                    }
                    Send(res, 200,
                         json{{"reportId", rid->get<std::string>()},
                              {"score", out.score},
                              {"best", out.best},
                              {"repeated", out.kind == ReportOutcome::Kind::Repeated}});
                }));

    http_->Get(R"(/v1/boards/([A-Za-z0-9_-]{1,64})/page)",
               guarded(true, [this, knownBoard](const Request& req, Response& res, const std::string& player) {
                   const std::string board = req.matches[1];
                   knownBoard(board);
                   const Span span = ValidSpan(req.has_param("span") ? req.get_param_value("span") : "");
                   const int count = ValidCount(req);
                   // Filled by Top when the player has a score on this board; otherwise "player"
                   // is null.
                   std::optional<RankedScore> own;
                   // Made an array explicitly, so that an empty board gives [] and not null.
                   json scores = json::array();
                   for (const RankedScore& s : store_.Top(board, span, count, player, own)) scores.push_back(Entry(s));
                   Send(res, 200,
                        json{{"board", board}, {"span", SpanName(span)}, {"scores", std::move(scores)},
                             {"player", own ? Entry(*own) : json(nullptr)}});
               }));

    http_->Post("/v1/profiles", guarded(true, [this](const Request& req, Response& res, const std::string&) {
        const json doc = ParseObject(req.body);
        auto ids = doc.find("ids");
        if (ids == doc.end() || !ids->is_array()) throw BadInput{400, "'ids' must be an array of player ids"};
        if (ids->size() > kMaxProfiles) throw BadInput{400, "at most 100 ids at once"};
        std::vector<std::string> list;
        for (const json& id : *ids) {
            if (!id.is_string() || !IsIdText(id.get<std::string>())) {
                throw BadInput{400, "'ids' must be an array of player ids"};
            }
            list.push_back(id.get<std::string>());
        }
        json profiles = json::array();
        // Ids without a stored name are left out, so clients must match by id, not by position.
        for (auto& [id, name] : store_.Names(list)) profiles.push_back(json{{"id", id}, {"name", name}});
        Send(res, 200, json{{"profiles", std::move(profiles)}});
    }));

    http_->Get("/v1/health", guarded(false, [this](const Request&, Response& res, const std::string&) {
        auto redis = redis_.Take();
        RedisReply pong = redis.Command({"PING"});
        // An answer that is an error, such as a refused login, counts as Redis being down and
        // gives 503.
        if (pong.isError()) throw RedisUnavailable(pong.text());
        Send(res, 200, json{{"status", "ok"}});
    }));

    // A page of an allowed origin may call the service from its scripts (CORS); the browser asks
    // first with a preflight for calls that carry the token or a JSON body.
    http_->set_pre_routing_handler([this](const Request& req, Response& res) {
        // Runs before routing, so refusals such as a 401 carry the CORS headers too; without them
        // the browser would hide the error from the page's script.
        const std::string origin = req.get_header_value("Origin");
        const bool allowed = !origin.empty() && options_.allowedOrigins.count(origin) > 0;
        if (allowed) {
            res.set_header("Access-Control-Allow-Origin", origin);
            // Tells caches that the answer depends on the origin, so that one is not reused for
            // another.
            res.set_header("Vary", "Origin");
        }
        // Other methods go on to their routes whatever the origin; without the header the browser
        // keeps the answer from the page.
        if (req.method != "OPTIONS") return httplib::Server::HandlerResponse::Unhandled;
        if (!allowed) {
            Log("403 OPTIONS " + req.path + " from " + req.remote_addr + ": origin '" + origin + "' not allowed");
            SendError(res, 403, "this origin may not call the leaderboard");
        } else {
            // A preflight carries no token, so it is answered here, ahead of the token check.
            res.status = 204;
            res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT");
            res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
            res.set_header("Access-Control-Max-Age", "600");
        }
        return httplib::Server::HandlerResponse::Handled;
    });

    http_->set_error_handler([](const Request&, Response& res) {
        // The server also calls this for errors the handlers have already answered; their bodies
        // must not be overwritten.
        if (!res.body.empty()) return;
        if (res.status == 413) return SendError(res, 413, "the body is larger than 16 KiB");
        if (res.status == 404) return SendError(res, 404, "no such call");
        SendError(res, res.status, "bad request");
    });
    http_->set_logger([this](const Request& req, const Response& res) {
        // With verbose on, a refused request is logged twice: with its reason by the wrapper, and
        // here.
        if (options_.verbose) Log(std::to_string(res.status) + " " + req.method + " " + req.path);
    });
}
