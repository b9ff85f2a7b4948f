// The shared leaderboard: a game-services client that speaks to clearround-board over HTTP.
//
// Files in the data folder, both readable by the player alone:
//   leaderboard-account.json  the id and token this data folder registered with each service
//   leaderboard-outbox.json   score reports not yet acknowledged (ReportOutbox)
#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <random>
#include <utility>

#include "platform/gameservices.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/services/private_file.h"
#include "platform/services/report_outbox.h"
#include "platform/web.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kAccountFile = "leaderboard-account.json";
// The most rows asked for in one page, and the most ids sent in one profile request.
constexpr int kMaxRows = 100;
constexpr size_t kMaxNameChars = 32;

// One registration with one service: server is the key it is looked up by, and a token is what
// makes the player signed in.
struct Account {
    std::string server, id, token, name;
};

// Four random 32-bit values, each written as eight hex digits from its lowest four bits up, give
// 32 digits. 0x12345678 comes out as 87654321; the order does not matter, as the id need only
// differ from others.
std::string NewReportId() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        uint32_t v = rd();
        for (int k = 0; k < 8; ++k, v >>= 4) id += hex[v & 15];
    }
    return id;
}

// Leaderboard ids go into request addresses as they stand, without escaping, so a slash, a
// question mark or a space would change the address. Accepted are 1 to 64 ASCII letters, digits,
// hyphens and underscores.
bool IsPathSafe(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// The service takes names of at most 32 characters with no control characters.
std::string ServiceName(const std::string& name) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < name.size() && chars < kMaxNameChars;) {
        const auto c = static_cast<unsigned char>(name[i]);
        // The UTF-8 lead byte gives the length: 0xC3 masks to 0xC0 and so means two bytes, which
        // count as one character. A stray continuation byte gives 0.
        const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // A broken or cut-off sequence ends the name there, keeping what came before it.
        if (n == 0 || i + n > name.size()) break;
        // Control characters are skipped and do not use up the 32: a tab between A and B leaves
        // AB, two characters.
        if (c >= 0x20 && c != 0x7F) {
            out.append(name, i, n);
            ++chars;
        }
        i += n;
    }
    // An empty result matches too, so a name made of spaces or control characters alone becomes
    // Player.
    return out.find_first_not_of(' ') == std::string::npos ? "Player" : out;
}

// What the service said went wrong, for the log: its "error" text, else the transfer's own words.
std::string Reason(const WebRequest& r) {
    std::string ignored;
    if (r.isHttpError()) {
        // An error answer need not be JSON; when it does not parse or holds no error text, the
        // last line supplies the words.
        if (auto doc = JsonValue::Parse(r.text(), ignored)) {
            if (const JsonValue* e = doc->Find("error"); e && e->isString()) {
                return std::to_string(r.responseCode()) + " " + e->string();
            }
        }
    }
    return r.error().empty() ? "HTTP " + std::to_string(r.responseCode()) : r.error();
}

// Web requests turned off (--offline, or no backend) keep every request at home. What fails
// because of that is no news to the player who turned them off: the log keeps the line, the
// terminal does not show it.
bool WebIsOff() { return !Web::enabled(); }
void LogUnsent(const std::string& line) {
    if (WebIsOff()) {
        Log::WriteShownAs(LogLevel::Error, line, "");
    } else {
        Log::Error(line);
    }
}

// The service could not be reached or could not answer now: worth trying again later.
bool IsUnreachable(const WebRequest& r) {
    // A 503 counts and a 404 does not, the latter being a real answer. Registered and Sent try
    // again on it, and ReadPage reports NetworkError so that an earlier page can stand in.
    return r.isNetworkError() || r.responseCode() >= 500 || r.responseCode() == 0;
}

// Gives nothing when a field is missing or of the wrong type; ReadPage then rejects the whole
// page.
std::optional<ScoreEntry> ParseEntry(const JsonValue& v) {
    const JsonValue* id = v.Find("id");
    const JsonValue* rank = v.Find("rank");
    const JsonValue* score = v.Find("score");
    if (!id || !id->isString() || !rank || !rank->isInteger() || !score || !score->isInteger()) return std::nullopt;
    // Checked before the cast to int, which would turn a rank of 4294967297 into 1.
    if (rank->integer() < 1 || rank->integer() > INT32_MAX) return std::nullopt;
    return ScoreEntry{id->string(), static_cast<int>(rank->integer()), score->integer(), ScoreDisplayText(score->integer())};
}

// Serves the game-services calls over HTTP, driven by Poll and by request completions.
// Authenticate, LoadScores and LoadUsers put an answer that needs no request in queue_ for the
// next Poll; otherwise Send starts a request whose completion calls back. Being signed in means
// holding a token, from the account file or from Registered. Scores take a longer way: ReportScore
// adds to the outbox, Pump sends the front entry, and Sent either takes it out and goes on to the
// next or keeps it and sets a pause.
class ServiceLeaderboard : public GameServicesClient {
public:
    // An empty clock is replaced by the steady clock. Each retry pause is measured with clock_, so
    // a clock passed in governs them all.
    ServiceLeaderboard(fs::path folder, std::string server, std::string playerName, ServiceLeaderboardClock clock)
        : folder_(std::move(folder)),
          server_(std::move(server)),
          playerName_(ServiceName(playerName)),
          clock_(clock ? std::move(clock) : [] { return SteadyClock::now(); }),
          outbox_(folder_) {
        while (!server_.empty() && server_.back() == '/') server_.pop_back();
        // Runs after the trailing slashes are off, because accounts are matched by the exact
        // server text: an address given with and without its last slash must find the same
        // account.
        LoadAccount();
    }

    ~ServiceLeaderboard() override {
        // Requests still under way are cancelled with their last reference; no callback follows.
        *alive_ = false;
    }

    bool IsAuthenticated() const override { return !account_.token.empty(); }

    void Authenticate(AuthenticateCallback done) override {
        // Needs no request, but the answer still waits for the next Poll, so the callback does not
        // run inside this call.
        if (IsAuthenticated()) {
            Queue([done = std::move(done)] {
                if (done) done(true, ResponseStatus::Success);
            });
            return;
        }
        // Joined before the test below, so a caller who comes while a registration runs is
        // answered by Registered with the others.
        signInWaiters_.push_back(std::move(done));
        if (registering_) return;  // one registration answers every caller
        registering_ = true;
        auto request = WebRequest::Post(server_ + "/v1/players", "{\"name\": " + JsonValue::Quote(playerName_) + "}",
                                        "application/json");
        Send(request, [this](WebRequest& r) { Registered(r); });
    }

    void LoadScores(std::string leaderboardId, LeaderboardStart, int rowCount, LeaderboardCollection collection,
                    LeaderboardTimeSpan timeSpan, ScoresCallback done) override {
        LeaderboardScoreData page;
        page.id = std::move(leaderboardId);
        // Moves page and done away, so each use has to be followed by a return.
        auto answerNow = [&](ResponseStatus status) {
            page.status = status;
            Queue([page = std::move(page), done = std::move(done)]() mutable {
                if (done) done(std::move(page));
            });
        };
        if (!IsAuthenticated()) return answerNow(ResponseStatus::NotAuthorized);
        if (!IsPathSafe(page.id)) {
            Log::Error("Cannot load leaderboard '" + page.id + "': not a leaderboard id the service knows.");
            return answerNow(ResponseStatus::InternalError);
        }
        // Asking for no rows gives an empty page, not an error, and costs no request.
        if (rowCount < 1) return answerNow(ResponseStatus::Success);
        // The service pages from the top only; player-centred pages start there too.
        const int count = std::min(rowCount, kMaxRows);
        // Holds the count after capping, so 250 rows and 100 rows share one entry. The collection
        // is left out because it is applied after the page has been read.
        const std::string key = page.id + "/" + SpanWord(timeSpan) + "/" + std::to_string(count);
        auto request = WebRequest::Get(server_ + "/v1/boards/" + page.id + "/page?span=" + SpanWord(timeSpan) +
                                       "&count=" + std::to_string(count));
        Authorise(*request);
        Send(request, [this, key, collection, page = std::move(page), done = std::move(done)](WebRequest& r) mutable {
            page.status = ReadPage(r, page);
            if (page.status == ResponseStatus::Success) {
                // Stored before the Social cut below, so that the entry holds the whole page and
                // can stand in for any collection.
                lastPages_[key] = page;
            } else if (page.status == ResponseStatus::NetworkError) {
                // Without an earlier page under this key the answer stays NetworkError with no
                // rows.
                if (auto it = lastPages_.find(key); it != lastPages_.end()) {
                    page = it->second;
                    // The stored copy still says Success, so it has to be marked as old.
                    page.status = ResponseStatus::SuccessWithStale;
                }
            }
            if (collection == LeaderboardCollection::Social) {
                // No friends on this board: the social collection is the player alone.
                page.scores.clear();
                if (page.playerScore) {
                    page.scores.push_back(*page.playerScore);
                    // First of one; page.playerScore keeps the rank on the full board.
                    page.scores.back().rank = 1;
                }
            }
            if (done) done(std::move(page));
        });
    }

    void LoadUsers(std::vector<std::string> ids, UsersCallback done) override {
        if (!IsAuthenticated() || ids.empty()) {
            Queue([done = std::move(done)] {
                if (done) done({});
            });
            return;
        }
        std::string body = "{\"ids\": [";
        // The request stops at 100 ids, while the loop at the end looks up every id asked for, so
        // those beyond it appear if their names are already known.
        for (size_t i = 0; i < ids.size() && i < static_cast<size_t>(kMaxRows); ++i) {
            body += (i ? ", " : "") + JsonValue::Quote(ids[i]);
        }
        body += "]}";
        auto request = WebRequest::Post(server_ + "/v1/profiles", body, "application/json");
        Authorise(*request);
        Send(request, [this, ids = std::move(ids), done = std::move(done)](WebRequest& r) {
            std::string error;
            std::optional<JsonValue> doc;
            // Stays empty after a failed transfer, so that an error answer is not read as
            // profiles.
            if (!r.isNetworkError() && !r.isHttpError()) doc = JsonValue::Parse(r.text(), error);
            const JsonValue* list = doc ? doc->Find("profiles") : nullptr;
            if (list && list->isArray()) {
                for (const JsonValue& p : list->elements()) {
                    const JsonValue* id = p.Find("id");
                    const JsonValue* name = p.Find("name");
                    if (id && id->isString() && name && name->isString()) names_[id->string()] = name->string();
                }
            } else {
                // A set doc means valid JSON without a list; an empty error means the transfer
                // failed, and Reason tells why; otherwise error holds the parser's words.
                LogUnsent("Cannot load player profiles from " + server_ + ": " +
                           (doc ? std::string("the answer holds no profiles") : error.empty() ? Reason(r) : error) +
                           "; showing the names known from before.");
            }
            // Answered from what is known, fresh or from an earlier load, in the order asked.
            std::vector<UserProfile> users;
            // Ids with no known name are left out, so the result may be shorter than the list
            // asked for.
            for (const std::string& id : ids) {
                if (auto it = names_.find(id); it != names_.end()) users.push_back({id, it->second});
            }
            if (done) done(std::move(users));
        });
    }

    std::string GetUserDisplayName() const override { return IsAuthenticated() ? account_.name : std::string(); }

    void ReportScore(int64_t score, std::string leaderboardId, ReportCallback done) override {
        // Without an account the score is refused and does not enter the outbox.
        if (!IsAuthenticated()) {
            LogUnsent("Cannot report score " + std::to_string(score) + ": not signed in to the leaderboard at " + server_ + ".");
            Queue([done = std::move(done)] {
                if (done) done(false);
            });
            return;
        }
        PendingReport report{NewReportId(), std::move(leaderboardId), score};
        // Added before Pump runs, since the answer finds its caller by this id. Waiters are not
        // saved, so reports from an earlier run have none.
        reportWaiters_.emplace_back(report.reportId, std::move(done));
        outbox_.Add(std::move(report));  // in memory at least, when the file cannot be written
        // retryDelay_ is left alone, so a further failure goes on with the longer pause.
        nextAttempt_ = {};  // a new report is worth trying at once
        // Sends the oldest report, which need not be this one; while another is under way it does
        // nothing.
        Pump();
    }

    void Poll() override {
        // A player who started offline is registered once the service can be reached.
        if (!IsAuthenticated() && !registering_ && retryRegistration_ && clock_() >= nextRegistration_) {
            // Cleared before the attempt; Registered sets it again if the service is still out of
            // reach, which gives one attempt per pause.
            retryRegistration_ = false;
            Authenticate({});
        }
        if (!queue_.empty()) {
            std::deque<std::function<void()>> due;
            // Callbacks that queue more answers fill the emptied queue_, which waits for the next
            // Poll.
            due.swap(queue_);
            // A reference of its own, since the member alive_ goes with the client when a callback
            // destroys it. due is local for the same loop and outlives the client too.
            std::shared_ptr<bool> alive = alive_;
            for (auto& deliver : due) {
                deliver();
                if (!*alive) return;  // a callback destroyed the client
            }
        }
        Pump();
    }

private:
    void Queue(std::function<void()> deliver) { queue_.push_back(std::move(deliver)); }

    void Authorise(WebRequest& r) const { r.SetRequestHeader("Authorization", "Bearer " + account_.token); }

    // Keeps the request alive until it ends; the completion runs only while this client lives.
    void Send(const std::shared_ptr<WebRequest>& request, std::function<void(WebRequest&)> then) {
        inFlight_.push_back(request);
        request->Send([this, alive = alive_, then = std::move(then)](WebRequest& r) {
            // Tested before any member is touched: once the client is destroyed this dangles,
            // while the captured flag can still be read.
            if (!*alive) return;
            auto self = r.shared_from_this();  // keep it while the completion reads it
            std::erase_if(inFlight_, [&](const std::shared_ptr<WebRequest>& p) { return p.get() == &r; });
            then(r);
        });
    }

    // --- the account ---------------------------------------------------------------------------

    void LoadAccount() {
        std::string error;
        const auto text = PrivateFile::Read(folder_ / kAccountFile, error);
        if (!text) {
            if (!error.empty()) Log::Error("Cannot read the leaderboard account: " + error);
            return;
        }
        // Filled apart from accounts_, so a file that turns out damaged halfway contributes no
        // accounts.
        std::vector<Account> all;
        if (!ParseAccounts(*text, all)) {
            const auto aside = PrivateFile::SetAside(folder_ / kAccountFile);
            Log::Error("The leaderboard account file " + (folder_ / kAccountFile).string() + " is damaged; " +
                       (aside.empty() ? "it could not be moved aside" : "moved it to " + aside.string()) +
                       " and will register anew.");
            return;
        }
        accounts_ = std::move(all);
        for (const Account& a : accounts_) {
            // If a server is listed twice the later entry wins; without a match account_ stays
            // blank and the player is signed out.
            if (a.server == server_) account_ = a;
        }
    }

    static bool ParseAccounts(const std::string& text, std::vector<Account>& out) {
        std::string error;
        const auto doc = JsonValue::Parse(text, error);
        const JsonValue* list = doc ? doc->Find("accounts") : nullptr;
        if (!list || !list->isArray()) return false;
        for (const JsonValue& a : list->elements()) {
            Account acc;
            // Pairs each JSON key with the Account member it fills, so that one loop checks and
            // copies all four.
            for (auto [field, member] : {std::pair{"server", &Account::server}, std::pair{"id", &Account::id},
                                         std::pair{"token", &Account::token}, std::pair{"name", &Account::name}}) {
                const JsonValue* v = a.Find(field);
                // One missing or empty field makes the whole file count as damaged, not just its
                // entry.
                if (!v || !v->isString() || v->string().empty()) return false;
                acc.*member = v->string();
            }
            out.push_back(std::move(acc));
        }
        return true;
    }

    // Writes the accounts of all servers, not just this one's, since the file is replaced whole.
    bool SaveAccounts(std::string& error) const {
        std::string text = "{\"accounts\": [";
        for (size_t i = 0; i < accounts_.size(); ++i) {
            const Account& a = accounts_[i];
            text += i ? ",\n  " : "\n  ";
            text += "{\"server\": " + JsonValue::Quote(a.server) + ", \"id\": " + JsonValue::Quote(a.id) +
                    ", \"token\": " + JsonValue::Quote(a.token) + ", \"name\": " + JsonValue::Quote(a.name) + "}";
        }
        text += "\n]}\n";
        return PrivateFile::Write(folder_ / kAccountFile, text, error);
    }

    void Registered(WebRequest& r) {
        registering_ = false;
        ResponseStatus status = ResponseStatus::Success;
        std::string error;
        // Parsed on success alone, so the three pointers below stay null after a failure.
        const auto doc = r.isNetworkError() || r.isHttpError() ? std::nullopt : JsonValue::Parse(r.text(), error);
        const JsonValue* id = doc ? doc->Find("id") : nullptr;
        const JsonValue* token = doc ? doc->Find("token") : nullptr;
        const JsonValue* name = doc ? doc->Find("name") : nullptr;
        if (r.isNetworkError() || r.isHttpError()) {
            LogUnsent("Cannot register with the leaderboard at " + server_ + ": " + Reason(r));
            // A 503 gives NetworkError and another try in 30 seconds; a 400 gives InternalError,
            // and Poll does not retry it.
            status = IsUnreachable(r) ? ResponseStatus::NetworkError : ResponseStatus::InternalError;
            if (status == ResponseStatus::NetworkError) {
                retryRegistration_ = true;
                nextRegistration_ = clock_() + kRegistrationRetry;
            }
        } else if (!id || !id->isString() || !IsPathSafe(id->string()) || !token || !token->isString() ||
                   token->string().empty()) {
            Log::Error("Cannot register with the leaderboard at " + server_ + ": the answer holds no account.");
            status = ResponseStatus::InternalError;
        } else {
            Account a{server_, id->string(), token->string(),
                      name && name->isString() ? name->string() : playerName_};
            // Keeps one account per server; those of other servers stay.
            std::erase_if(accounts_, [&](const Account& old) { return old.server == server_; });
            accounts_.push_back(a);
            if (!SaveAccounts(error)) {
                // An account that is not kept would be registered again at every start.
                Log::Error("Cannot keep the leaderboard account: " + error);
                // Taken out again, and account_ is not set, so the player stays signed out.
                accounts_.pop_back();
                status = ResponseStatus::InternalError;
            } else {
                // Makes IsAuthenticated true before the waiters are called, so their callbacks can
                // already make requests.
                account_ = a;
                Log::Info("Registered with the leaderboard at " + server_ + " as player " + a.id);
            }
        }
        // Moved out first, so a callback that calls Authenticate again does not change the list
        // being walked.
        auto waiters = std::move(signInWaiters_);
        signInWaiters_.clear();
        for (auto& done : waiters) {
            if (done) done(status == ResponseStatus::Success, status);
        }
        // Reports loaded from the outbox had to wait for a token; if registration failed this
        // returns at once.
        Pump();
    }

    // --- pages ---------------------------------------------------------------------------------

    ResponseStatus ReadPage(const WebRequest& r, LeaderboardScoreData& page) const {
        // Kept apart from the failures below, so that LoadScores does not cover a refused token
        // with an earlier page.
        if (r.responseCode() == 401) {
            Log::Error("The leaderboard at " + server_ + " refused this player's token.");
            return ResponseStatus::NotAuthorized;
        }
        // Comes before the isHttpError test so that a 5xx becomes NetworkError, on which
        // LoadScores falls back to its last page; a 404 goes on to the next test and becomes
        // InternalError.
        if (IsUnreachable(r)) {
            LogUnsent("Cannot load leaderboard '" + page.id + "' from " + server_ + ": " + Reason(r));
            return ResponseStatus::NetworkError;
        }
        if (r.isHttpError()) {
            Log::Error("Cannot load leaderboard '" + page.id + "' from " + server_ + ": " + Reason(r));
            return ResponseStatus::InternalError;
        }
        std::string error;
        const auto doc = JsonValue::Parse(r.text(), error);
        const JsonValue* scores = doc ? doc->Find("scores") : nullptr;
        const JsonValue* own = doc ? doc->Find("player") : nullptr;
        // The player key must be there: null says the player has no entry, an object is that
        // entry, and a missing key means the answer is no page.
        bool ok = scores && scores->isArray() && own && (own->isNull() || own->isObject());
        std::vector<ScoreEntry> entries;
        // Stops at the first row that does not parse, since one bad row spoils the page.
        for (size_t i = 0; ok && i < scores->size(); ++i) {
            auto e = ParseEntry((*scores)[i]);
            ok = e.has_value();
            if (ok) entries.push_back(std::move(*e));
        }
        std::optional<ScoreEntry> mine;
        if (ok && own->isObject()) {
            mine = ParseEntry(*own);
            ok = mine.has_value();
        }
        if (!ok) {
            // Garbage from a server is as good as no answer: the last good page stands in.
            Log::Error("Cannot load leaderboard '" + page.id + "' from " + server_ + ": the answer is not a page" +
                       (error.empty() ? "" : " (" + error + ")"));
            return ResponseStatus::NetworkError;
        }
        // page is filled once everything has parsed, so a rejected answer leaves no half-read rows
        // in it.
        page.scores = std::move(entries);
        page.playerScore = std::move(mine);
        return ResponseStatus::Success;
    }

    // --- the outbox ----------------------------------------------------------------------------

    // Sends the oldest report when nothing is under way and the pause after a failure is over.
    void Pump() {
        // One report at a time, oldest first. A call that comes too early does nothing, so Poll
        // can make it every time.
        if (sending_ || outbox_.empty() || !IsAuthenticated()) return;
        if (clock_() < nextAttempt_) return;
        // A copy, since Remove erases the entry and Add may move the list's storage while the
        // request runs.
        const PendingReport report = outbox_.reports().front();
        if (!IsPathSafe(report.leaderboardId)) {
            Log::Error("Dropped the score report " + report.reportId + ": '" + report.leaderboardId +
                       "' is not a leaderboard id the service knows.");
            Answer(report.reportId, false);
            outbox_.Remove(report.reportId);
            // Goes on with the next report; this ends because each step takes one out.
            return Pump();
        }
        sending_ = true;
        auto request = WebRequest::Post(server_ + "/v1/boards/" + report.leaderboardId + "/reports",
                                        "{\"reportId\": " + JsonValue::Quote(report.reportId) +
                                            ", \"score\": " + std::to_string(report.score) + "}",
                                        "application/json");
        Authorise(*request);
        Send(request, [this, report](WebRequest& r) { Sent(report, r); });
    }

    void Sent(const PendingReport& report, WebRequest& r) {
        // Cleared first, as each Pump below would otherwise return at once.
        sending_ = false;
        if (!r.isNetworkError() && !r.isHttpError()) {
            std::string error;
            const auto doc = JsonValue::Parse(r.text(), error);
            const JsonValue* id = doc ? doc->Find("reportId") : nullptr;
            // Success alone is not enough: the answer must name this very report before the entry
            // leaves the outbox. Anything else falls through to the pause at the end.
            if (id && id->isString() && id->string() == report.reportId) {
                retryDelay_ = kFirstRetry;
                // Removed before the caller hears, because a callback that reports another score
                // runs Pump, which would send this entry again.
                outbox_.Remove(report.reportId);
                Answer(report.reportId, true);
                return Pump();
            }
            Log::Error("The leaderboard at " + server_ + " answered score report " + report.reportId +
                       " with something else; keeping it to send again.");
        } else if (r.responseCode() == 429) {
            Log::Error("The leaderboard at " + server_ + " takes no more reports this minute; sending again in a minute.");
            // A fixed minute, with retryDelay_ neither used nor doubled; the report stays at the
            // front.
            nextAttempt_ = clock_() + std::chrono::seconds(60);
            return AnswerAll(false);
        } else if (r.isHttpError() && !IsUnreachable(r) && r.responseCode() != 401) {
            // The service will never take this one (a score or board it refuses): keeping it would
            // hold back every report behind it.
            Log::Error("The leaderboard at " + server_ + " refused score report " + report.reportId + " (" +
                       std::to_string(report.score) + "): " + Reason(r) + "; dropped it.");
            outbox_.Remove(report.reportId);
            Answer(report.reportId, false);
            return Pump();
        } else {
            // A 401 comes here too and the report is kept, as it is the token that was refused,
            // not the score.
            LogUnsent("Cannot send score report " + report.reportId + " to " + server_ + ": " + Reason(r) +
                       "; it waits in the outbox.");
        }
        // Failures in a row wait 1, 2, 4, 8, 16, 32 and then 60 seconds, as 64 is cut to
        // kLastRetry. An acknowledged report brings the pause back to 1.
        nextAttempt_ = clock_() + retryDelay_;
        retryDelay_ = std::min(retryDelay_ * 2, kLastRetry);
        // Callers of reports queued behind this one hear false as well. The entries stay in the
        // outbox, and when they get through later Answer finds no waiter.
        AnswerAll(false);
    }

    // A report's caller hears once: true when the board has it, false when it waits or was refused.
    void Answer(const std::string& reportId, bool onBoard) {
        auto it = std::find_if(reportWaiters_.begin(), reportWaiters_.end(), [&](auto& w) { return w.first == reportId; });
        // Normal for a report from an earlier run, or one whose caller was already told false.
        if (it == reportWaiters_.end()) return;
        // Moved out and erased before the call, as a callback that reports a score adds to
        // reportWaiters_ and may invalidate the iterator.
        ReportCallback done = std::move(it->second);
        reportWaiters_.erase(it);
        if (done) done(onBoard);
    }
    void AnswerAll(bool onBoard) {
        // A callback that reports a score adds its waiter to the emptied list, so it is not told
        // false by this loop.
        auto waiters = std::move(reportWaiters_);
        reportWaiters_.clear();
        for (auto& [id, done] : waiters) {
            if (done) done(onBoard);
        }
    }

    static constexpr std::chrono::milliseconds kFirstRetry{1000};
    static constexpr std::chrono::milliseconds kLastRetry{60000};
    static constexpr std::chrono::seconds kRegistrationRetry{30};

    // Declared before outbox_, which is built from it; members are initialised in this order.
    fs::path folder_;
    std::string server_;
    std::string playerName_;
    ServiceLeaderboardClock clock_;  // the pauses before sending again
    ReportOutbox outbox_;
    std::vector<Account> accounts_;
    // This server's entry, or blank; an empty token means signed out.
    Account account_;
    bool registering_ = false;
    bool retryRegistration_ = false;
    SteadyClock::time_point nextRegistration_{};
    std::vector<AuthenticateCallback> signInWaiters_;
    std::vector<std::pair<std::string, ReportCallback>> reportWaiters_;
    bool sending_ = false;
    // The earliest time at which Pump sends; the default value means at once.
    SteadyClock::time_point nextAttempt_{};
    std::chrono::milliseconds retryDelay_ = kFirstRetry;
    // The last good page for each board, span and count. It is not written to disk, so a new start
    // has nothing to fall back on.
    std::map<std::string, LeaderboardScoreData> lastPages_;
    // Player names by id, gathered from every profile answer so far.
    std::map<std::string, std::string> names_;
    std::vector<std::shared_ptr<WebRequest>> inFlight_;
    std::deque<std::function<void()>> queue_;
    // Shared with each request's completion, so the flag outlives the client that the completion
    // would otherwise call into.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

// The caller owns the client. GameServices::Install stores a bare pointer, so an installed client
// has to be replaced there before it is destroyed.
std::unique_ptr<GameServicesClient> MakeServiceLeaderboard(const std::filesystem::path& dataFolder,
                                                           std::string serverAddress, std::string playerName,
                                                           ServiceLeaderboardClock clock) {
    return std::make_unique<ServiceLeaderboard>(dataFolder, std::move(serverAddress), std::move(playerName),
                                                std::move(clock));
}
