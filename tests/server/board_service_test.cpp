// The leaderboard service against a private redis-server, over real HTTP on a loopback port.
#include "board_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <httplib.h>

#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "redis_pool.h"
#include "support/redis_process.h"

namespace {

using nlohmann::json;
using namespace std::chrono;

// Drives one leaderboard service, started once for the whole suite, against a private Redis, and
// checks both its HTTP answers and the keys it leaves behind. Most calls go through a small HTTP
// client helper; tests about timing, framing or source address write to raw sockets instead.
// Service, Redis, clock and log are static and shared, so before each test the data is flushed,
// the clock is set back and the log emptied. Open connections are not reset, which is why the
// tests that count them wait for the count to settle.
constexpr const char* kBoard = "CgkIcr0und0001EAIQ";
// Leaves room for the 71 connections the slow-client test holds open, and is small enough for
// another test to fill completely.
constexpr int kMaxConnections = 200;
// Socket tests wait two seconds or more for an answer, so this deadline passes well inside their
// waits.
constexpr int kDeadlineMs = 1000;
// The clock stands still unless a test moves it, so all registrations of a test fall in one
// minute. The ranking test, for example, registers five players, well under 20.
constexpr int kRegistrationsPerMinute = 20;
constexpr const char* kPageOrigin = "http://127.0.0.1:8000";  // the web version's page

// Monday 2026-12-21, noon UTC.
const int64_t kMonday = duration_cast<seconds>(sys_days{year{2026} / 12 / 21}.time_since_epoch()).count() + 12 * 3600;

class BoardServiceTest : public ::testing::Test {
protected:
    // The order matters: the options need the address of a started Redis, and the port must be
    // known before the serving thread and the tests use it. Binding to port 0 lets the system pick
    // a free port, so parallel runs do not collide.
    static void SetUpTestSuite() {
        redis_ = new RedisProcess();
        redis_->Start();
        BoardServiceOptions o;
        o.redisAddress = redis_->address();
        o.boards = {kBoard, "other"};
        o.reportsPerMinute = 10;
        o.loops = 2;
        o.registrationsPerMinute = kRegistrationsPerMinute;
        o.maxConnections = kMaxConnections;
        o.requestDeadline = std::chrono::milliseconds(kDeadlineMs);
        o.answerDeadline = std::chrono::milliseconds(kDeadlineMs);
        o.allowedOrigins = {kPageOrigin};
        // Limits and board periods follow this clock, which tests move by adding seconds. It is
        // atomic because the service reads it from other threads. The connection deadlines do not
        // depend on it: the slow-client test sees them pass while it stands still.
        o.clock = [] { return system_clock::time_point{seconds{now_.load()}}; };
        o.log = [](std::string_view line) {
            // The service logs from its own threads while a test may be reading or clearing the
            // lines.
            std::lock_guard<std::mutex> lock(logMutex_);
            log_.emplace_back(line);
        };
        service_ = new BoardService(std::move(o));
        port_ = service_->Bind("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
        thread_ = new std::thread([] { service_->Serve(); });
    }
    static void TearDownTestSuite() {
        // Stop lets Serve return so that join can finish; destroying a thread that is still
        // joinable would end the process. Redis goes last because the service uses it until then.
        service_->Stop();
        thread_->join();
        delete thread_;
        delete service_;
        delete redis_;
    }
    void SetUp() override {
        // A test that stops Redis may leave it down, and the flush below needs it running.
        if (!redis_->running()) redis_->Start();
        // Noon on a Monday leaves twelve hours to midnight, so small steps of the clock stay in
        // the same day, and a step of 24 hours lands on Tuesday of the same week.
        now_ = kMonday;
        RedisPool pool(redis_->address(), "");
        pool.Take().Command({"FLUSHALL"});
        std::lock_guard<std::mutex> lock(logMutex_);
        log_.clear();
    }

    struct Answer {
        // Stays 0 when no HTTP answer came at all, which no expected status equals.
        int status = 0;
        json body;
        std::string retryAfter;
    };

    static Answer Call(const std::string& method, const std::string& path, const std::string& body,
                       const std::string& token) {
        // A new client for each call means a new connection, so no call depends on the state an
        // earlier one left on its socket.
        httplib::Client http("127.0.0.1", port_);
        httplib::Headers headers;
        // An empty token sends no Authorization header at all, rather than a header with nothing
        // in it.
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        // Any method other than GET and PUT is sent as POST, and a GET ignores the body argument.
        httplib::Result r = method == "GET"   ? http.Get(path.c_str(), headers)
                             : method == "PUT" ? http.Put(path.c_str(), headers, body, "application/json")
                                               : http.Post(path.c_str(), headers, body, "application/json");
        Answer a;
        if (!r) return a;
        a.status = r->status;
        // With exceptions turned off, a body that is not JSON becomes a discarded value instead of
        // throwing, so tests can still check the status and then ask whether the body is an
        // object.
        a.body = json::parse(r->body, nullptr, false);
        a.retryAfter = r->get_header_value("Retry-After");
        return a;
    }

    struct Player {
        std::string id;
        std::string token;
    };
    static Player Register(const std::string& name) {
        Answer a = Call("POST", "/v1/players", json{{"name", name}}.dump(), "");
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. A refusal with an error object yields an empty id, which several
        // callers check for. The last log line is added to the message to show the cause.
        EXPECT_EQ(a.status, 201) << a.body.dump() << (LogLines().empty() ? "" : LogLines().back());
        return {a.body.value("id", ""), a.body.value("token", "")};
    }
    static Answer Report(const Player& p, int64_t score, const std::string& reportId, const std::string& board = kBoard) {
        // The player's id is not sent: the service has to take it from the token.
        return Call("POST", std::string("/v1/boards/") + board + "/reports",
                    json{{"reportId", reportId}, {"score", score}}.dump(), p.token);
    }
    static Answer Page(const Player& p, const std::string& span = "all", int count = 10) {
        return Call("GET", std::string("/v1/boards/") + kBoard + "/page?span=" + span + "&count=" + std::to_string(count),
                    "", p.token);
    }
    // (id, rank, score) of each entry of a page.
    static std::vector<std::tuple<std::string, int, int>> Rows(const Answer& page) {
        std::vector<std::tuple<std::string, int, int>> rows;
        // Rows keep the order of the answer, so comparing them with a list also checks the
        // sorting.
        for (const json& e : page.body["scores"]) rows.emplace_back(e["id"], e["rank"], e["score"]);
        return rows;
    }
    // A raw TCP connection to the service from source (any loopback address).
    static int Connect(const char* source = "127.0.0.1") {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed port lets the system choose the source port while the address stays as asked.
        // This is how a test appears as a different client address. The caller owns the returned
        // descriptor and closes it.
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, source, &from.sin_addr);
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port_));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        return fd;
    }
    static void SendText(int fd, const std::string& text) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would kill the test process. A failed assertion here leaves this helper but not the
        // calling test.
        ASSERT_EQ(send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    }
    // What the service sends until it closes the connection or waitMs passes without a byte.
    static std::string Receive(int fd, int waitMs) {
        std::string got;
        char buf[4096];
        pollfd p{fd, POLLIN, 0};
        // The wait starts afresh after each piece received, so the total can exceed waitMs. An
        // empty result can mean either closed or silent; Closed tells the two apart.
        while (poll(&p, 1, waitMs) == 1) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    // One whole answer (headers and its Content-Length of body), or what came within waitMs.
    static std::string ReadAnswer(int fd, int waitMs = 2000) {
        std::string got;
        char buf[4096];
        pollfd p{fd, POLLIN, 0};
        for (;;) {
            const size_t head = got.find("\r\n\r\n");
            if (head != std::string::npos) {
                // The header name with its colon and space is 16 characters, hence the offset to
                // the digits. Without the header, find gives npos, which is not below head, so the
                // length is 0; a match inside the body is ignored in the same way.
                const size_t cl = got.find("Content-Length: ");
                const size_t length = cl < head ? std::strtoul(got.c_str() + cl + 16, nullptr, 10) : 0;
                // With the blank line found at 100 and a length of 13, the answer is whole at 100
                // + 4 + 13 = 117 bytes.
                if (got.size() >= head + 4 + length) return got;
            }
            // On a timeout the partial text is returned, so the caller's check fails with what did
            // arrive.
            if (poll(&p, 1, waitMs) != 1) return got;
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return got;
            got.append(buf, static_cast<size_t>(n));
        }
    }
    // Whether the service has closed fd (or answered on it) by now.
    static bool Closed(int fd) {
        char c;
        // Peeking leaves the byte in the socket, so a later Receive still gets the whole answer. A
        // result of 0 is an orderly close, a positive one an answer waiting, and an error other
        // than "nothing yet", such as a reset, counts as closed too.
        const ssize_t n = recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK);
        return !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
    static void WaitForConnections(int n) {
        // The service notices opened and closed sockets on its own threads, so the count lags
        // behind the test. This polls for up to 500 x 10 ms, about five seconds, before the
        // assertion decides.
        for (int i = 0; i < 500 && service_->liveConnections() != n; ++i) std::this_thread::sleep_for(milliseconds(10));
        ASSERT_EQ(service_->liveConnections(), n);
    }
    static std::vector<std::string> LogLines() {
        // Returns a copy made under the lock, so callers can walk through it while the service
        // goes on logging.
        std::lock_guard<std::mutex> lock(logMutex_);
        return log_;
    }

    static inline RedisProcess* redis_ = nullptr;
    static inline BoardService* service_ = nullptr;
    static inline std::thread* thread_ = nullptr;
    static inline int port_ = 0;
    static inline std::atomic<int64_t> now_{0};
    static inline std::mutex logMutex_;
    static inline std::vector<std::string> log_;
};

// The web version's page calls the service from another origin: its preflight and its calls are
// answered with CORS headers naming it; a page of any other origin gets none, and its preflight is
// refused, so its scripts cannot read the answers.
TEST_F(BoardServiceTest, OnlyAnAllowedPageOriginGetsCorsHeaders) {
    const Player p = Register("Web");
    httplib::Client http("127.0.0.1", port_);
    for (const char* origin : {kPageOrigin, "http://evil.example"}) {
        const bool allowed = std::string(origin) == kPageOrigin;
        SCOPED_TRACE(origin);
        // This is the request a browser sends before a cross-origin POST with a JSON body and an
        // Authorization header. It carries no token, so the service must answer it without
        // authentication.
        httplib::Result pre = http.Options((std::string("/v1/boards/") + kBoard + "/reports").c_str(),
                                           {{"Origin", origin},
                                            {"Access-Control-Request-Method", "POST"},
                                            {"Access-Control-Request-Headers", "authorization,content-type"}});
        ASSERT_TRUE(pre);
        EXPECT_EQ(pre->status, allowed ? 204 : 403);
        // A missing header reads as an empty string, so the same comparison proves that the other
        // origin got none.
        EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), allowed ? origin : "");
        if (allowed) {
            EXPECT_NE(pre->get_header_value("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
            EXPECT_NE(pre->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
        }
        httplib::Result page = http.Get((std::string("/v1/boards/") + kBoard + "/page?span=all&count=5").c_str(),
                                        {{"Origin", origin}, {"Authorization", "Bearer " + p.token}});
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);  // the service answers; the browser withholds it from other pages
        EXPECT_EQ(page->get_header_value("Access-Control-Allow-Origin"), allowed ? origin : "");
    }
    // A call without an Origin (the desktop game) is answered as before, without CORS headers.
    EXPECT_EQ(Page(p).status, 200);
}

TEST_F(BoardServiceTest, RegistrationKeepsOnlyAHashOfTheToken) {
    Player p = Register("Anna");
    ASSERT_FALSE(p.id.empty());
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // token begins with the id and a dot. The cut that takes the secret half below relies on that
    // shape.
    ASSERT_EQ(p.token.rfind(p.id + ".", 0), 0u);

    RedisPool pool(redis_->address(), "");
    auto redis = pool.Take();
    // The hash covers the whole token, with the id and the dot, not just the secret half.
    EXPECT_EQ(redis.Command({"GET", "cr:token:" + p.id}).text(), Sha256Hex(p.token));
    EXPECT_EQ(redis.Command({"HGET", "cr:names", p.id}).text(), "Anna");
    // Nothing in Redis holds the secret half of the token.
    const std::string secret = p.token.substr(p.id.size() + 1);
    RedisReply keys = redis.Command({"KEYS", "*"});
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string key = keys.element(i)->str;
        // GET on a hash or sorted set is an error in Redis, so other key types are passed over and
        // the scan covers string values.
        if (redis.Command({"TYPE", key}).text() != "string") continue;
        EXPECT_EQ(redis.Command({"GET", key}).text().find(secret), std::string::npos) << key;
    }

    Player q = Register("Ben");
    EXPECT_NE(q.id, p.id);
    EXPECT_NE(q.token, p.token);
}

TEST_F(BoardServiceTest, EqualScoresShareARankAndTheNextRankSkips) {
    Player a = Register("A"), b = Register("B"), c = Register("C"), d = Register("D");
    // All four use the report id "r1", which is allowed because a report id counts per player.
    EXPECT_EQ(Report(a, 50, "r1").status, 200);
    EXPECT_EQ(Report(b, 40, "r1").status, 200);
    EXPECT_EQ(Report(c, 40, "r1").status, 200);
    EXPECT_EQ(Report(d, 10, "r1").status, 200);

    Answer page = Page(d);
    ASSERT_EQ(page.status, 200) << page.body.dump();
    auto rows = Rows(page);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], std::make_tuple(a.id, 1, 50));
    // Only the ranks are compared, because the order of the two tied players is left open. A rank
    // is one more than the number of higher scores: 50 gives 1, both 40s give 2, and 10 has three
    // above it and gives 4.
    EXPECT_THAT((std::vector<int>{std::get<1>(rows[1]), std::get<1>(rows[2]), std::get<1>(rows[3])}),
                ::testing::ElementsAre(2, 2, 4));
    EXPECT_EQ(page.body["player"]["id"], d.id);
    EXPECT_EQ(page.body["player"]["rank"], 4);

    // A short page still carries the caller's own entry, ranked against the whole board.
    Answer top2 = Page(d, "all", 2);
    EXPECT_EQ(Rows(top2).size(), 2u);
    EXPECT_EQ(top2.body["player"]["rank"], 4);
    // The page has room for A alone, yet C's own entry still has the shared rank 2.
    EXPECT_EQ(Page(c, "all", 1).body["player"]["rank"], 2);

    Player e = Register("E");
    // A registered player without a score has no entry, and the field is null rather than missing
    // or ranked last.
    EXPECT_TRUE(Page(e).body["player"].is_null());
}

TEST_F(BoardServiceTest, ABoardKeepsEachPlayersBestScore) {
    Player p = Register("P");
    Answer first = Report(p, 300, "a");
    EXPECT_EQ(first.body["best"], 300);
    Answer lower = Report(p, 120, "b");
    EXPECT_EQ(lower.status, 200);
    // The answer echoes the score just sent, while "best" is what the board keeps, so a game can
    // show both.
    EXPECT_EQ(lower.body["score"], 120);
    EXPECT_EQ(lower.body["best"], 300);
    EXPECT_EQ(Page(p).body["player"]["score"], 300);
    EXPECT_EQ(Report(p, 301, "c").body["best"], 301);
    EXPECT_EQ(Page(p).body["player"]["score"], 301);
    // Other leaderboards are their own.
    EXPECT_EQ(Report(p, 5, "d", "other").body["best"], 5);
}

TEST_F(BoardServiceTest, DayAndWeekBoardsHoldOnlyTheirOwnPeriod) {
    Player p = Register("P"), q = Register("Q");
    Report(p, 500, "monday");
    // A step of one day changes the day board but not the week board, as the week began on this
    // Monday.
    now_ += 24 * 3600;  // Tuesday
    Report(q, 200, "tuesday");

    EXPECT_EQ(Rows(Page(p, "all")), (std::vector<std::tuple<std::string, int, int>>{{p.id, 1, 500}, {q.id, 2, 200}}));
    EXPECT_EQ(Rows(Page(p, "week")), (std::vector<std::tuple<std::string, int, int>>{{p.id, 1, 500}, {q.id, 2, 200}}));
    EXPECT_EQ(Rows(Page(p, "day")), (std::vector<std::tuple<std::string, int, int>>{{q.id, 1, 200}}));
    EXPECT_TRUE(Page(p, "day").body["player"].is_null());

    // A lower score on a new day still leads that day's board.
    Report(p, 100, "tuesday-low");
    EXPECT_EQ(Rows(Page(p, "day")), (std::vector<std::tuple<std::string, int, int>>{{q.id, 1, 200}, {p.id, 2, 100}}));

    // Day and week boards expire; the all-time board stays.
    RedisPool pool(redis_->address(), "");
    auto redis = pool.Take();
    // The key carries the first day of its period: Tuesday's own date for the day board, and
    // Monday's date for the week board although Q's score came on Tuesday.
    const long long dayTtl = redis.Command({"TTL", "cr:lb:" + std::string(kBoard) + ":day:2026-12-22"}).integer();
    const long long weekTtl = redis.Command({"TTL", "cr:lb:" + std::string(kBoard) + ":week:2026-12-21"}).integer();
    // More than one full period left means that a board cannot vanish before its day or week is
    // over; the upper bound of two periods keeps old boards from piling up.
    EXPECT_GT(dayTtl, 24 * 3600);
    EXPECT_LE(dayTtl, 48 * 3600);
    EXPECT_GT(weekTtl, 7 * 24 * 3600);
    EXPECT_LE(weekTtl, 14 * 24 * 3600);
    // TTL gives -1 for a key that exists without an expiry; a missing key would give -2.
    EXPECT_EQ(redis.Command({"TTL", "cr:lb:" + std::string(kBoard) + ":all"}).integer(), -1);

    // Tuesday plus six days is Monday the 28th. Redis does not follow the test's clock, so last
    // week's key still exists; the page is empty because the service now reads the key of the new
    // week.
    now_ += 6 * 24 * 3600;  // next Monday: a new week
    EXPECT_TRUE(Rows(Page(p, "week")).empty());
    EXPECT_EQ(Rows(Page(p, "all")).size(), 2u);
}

TEST_F(BoardServiceTest, ARepeatedReportIdIsAnsweredAsBeforeAndChangesNothing) {
    Player p = Register("P");
    Answer first = Report(p, 70, "same");
    ASSERT_EQ(first.status, 200);
    EXPECT_FALSE(first.body["repeated"]);

    // The score differs on purpose. The stored answer of 70 must come back, which shows that the
    // second score was not read into the board.
    Answer again = Report(p, 90, "same");
    ASSERT_EQ(again.status, 200);
    EXPECT_TRUE(again.body["repeated"]);
    EXPECT_EQ(again.body["score"], 70);
    EXPECT_EQ(again.body["best"], 70);
    EXPECT_EQ(Page(p).body["player"]["score"], 70);
    EXPECT_EQ(Rows(Page(p, "day")).size(), 1u);

    // The same report id from another player is another report.
    Player q = Register("Q");
    EXPECT_FALSE(Report(q, 90, "same").body["repeated"]);
}

TEST_F(BoardServiceTest, BadInputIsRefusedWithAClearError) {
    Player p = Register("P");
    const std::string reports = std::string("/v1/boards/") + kBoard + "/reports";
    const std::string page = std::string("/v1/boards/") + kBoard + "/page";
    // Each case is one request and the status it must get; "what" names the case when an
    // expectation fails.
    struct Case {
        const char* what;
        std::string method, path, body;
        int status;
    };
    // One byte over the limit, to test the limit itself.
    const std::string big(BoardService::kMaxBody + 1, ' ');
    // 10,000 bytes in all, which is under 16 KiB, so the size limit does not catch it and the 400
    // has to come from the nesting.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    // Several cases sit one step past a limit: 2147483648 is 2^31, the name has 33 characters, and
    // the counts are 0 and 101. 1e999 is too large for a double, and the bytes ff and fe cannot
    // occur in UTF-8.
    const std::vector<Case> cases = {
        {"malformed JSON", "POST", reports, "{\"reportId\": \"x\", \"score\": ", 400},
        {"not an object", "POST", reports, "[1, 2]", 400},
        {"nested too deep", "POST", reports, deep, 400},
        {"score as text", "POST", reports, R"({"reportId": "x", "score": "12"})", 400},
        {"score missing", "POST", reports, R"({"reportId": "x"})", 400},
        {"score with a fraction", "POST", reports, R"({"reportId": "x", "score": 1.5})", 400},
        {"negative score", "POST", reports, R"({"reportId": "x", "score": -1})", 400},
        {"score over 2^31-1", "POST", reports, R"({"reportId": "x", "score": 2147483648})", 400},
        {"score far too large", "POST", reports, R"({"reportId": "x", "score": 1e999})", 400},
        {"report id as a number", "POST", reports, R"({"reportId": 7, "score": 1})", 400},
        {"empty report id", "POST", reports, R"({"reportId": "", "score": 1})", 400},
        {"report id with a slash", "POST", reports, R"({"reportId": "a/b", "score": 1})", 400},
        {"unknown leaderboard", "POST", "/v1/boards/nosuchboard/reports", R"({"reportId": "x", "score": 1})", 404},
        {"unknown leaderboard page", "GET", "/v1/boards/nosuchboard/page", "", 404},
        {"body over 16 KiB", "POST", reports, big, 413},
        {"name of 33 characters", "PUT", "/v1/players/me/name", json{{"name", std::string(33, 'n')}}.dump(), 400},
        {"name with a newline", "PUT", "/v1/players/me/name", R"({"name": "Anna\nBen"})", 400},
        {"name with a bell", "PUT", "/v1/players/me/name", R"({"name": "Anna\u0007"})", 400},
        {"name with a C1 control", "PUT", "/v1/players/me/name", R"({"name": "Anna\u0085"})", 400},
        {"name as a number", "PUT", "/v1/players/me/name", R"({"name": 5})", 400},
        {"empty name", "PUT", "/v1/players/me/name", R"({"name": "  "})", 400},
        {"name not UTF-8", "PUT", "/v1/players/me/name", "{\"name\": \"\xff\xfe\"}", 400},
        {"registration name too long", "POST", "/v1/players", json{{"name", std::string(40, 'n')}}.dump(), 400},
        {"span unknown", "GET", page + "?span=month", "", 400},
        {"count zero", "GET", page + "?count=0", "", 400},
        {"count over 100", "GET", page + "?count=101", "", 400},
        {"count not a number", "GET", page + "?count=ten", "", 400},
        {"profile ids not an array", "POST", "/v1/profiles", R"({"ids": "abc"})", 400},
        {"profile id as a number", "POST", "/v1/profiles", R"({"ids": [1]})", 400},
        {"no such call", "GET", "/v1/nothing", "", 404},
        {"a page with POST", "POST", page, "{}", 405},
    };
    for (const Case& c : cases) {
        // Each request carries a valid token, so a refusal is due to the input and not to a 401.
        Answer a = Call(c.method, c.path, c.body, p.token);
        EXPECT_EQ(a.status, c.status) << c.what;
        // Reading "error" from something that is not an object would throw, so this has to stop
        // the test first.
        ASSERT_TRUE(a.body.is_object()) << c.what;
        EXPECT_FALSE(a.body.value("error", "").empty()) << c.what;
    }
    // Nothing of that reached the board, and the name is as it was.
    EXPECT_TRUE(Rows(Page(p)).empty());
    Answer profiles = Call("POST", "/v1/profiles", json{{"ids", {p.id}}}.dump(), p.token);
    EXPECT_EQ(profiles.body["profiles"][0]["name"], "P");

    // Limits are inclusive: 32 characters (counted as characters, not bytes) and 2^31-1 pass.
    std::string name32;
    // Each é takes two bytes, so the name is 64 bytes long and a limit counted in bytes would
    // refuse it.
    for (int i = 0; i < 32; ++i) name32 += "\xc3\xa9";  // é
    EXPECT_EQ(Call("PUT", "/v1/players/me/name", json{{"name", name32}}.dump(), p.token).status, 200);
    EXPECT_EQ(Report(p, 2147483647, "max").status, 200);
    // Zero is a score like any other, the lower end of the accepted range.
    EXPECT_EQ(Report(p, 0, "zero").status, 200);
}

TEST_F(BoardServiceTest, AWrongOrMissingTokenIsRefusedAndLoggedWithoutTheToken) {
    Player p = Register("P");
    Report(p, 10, "r");
    const std::string wrongSecret = p.id + "." + std::string(64, '0');
    const std::string path = std::string("/v1/boards/") + kBoard + "/page";
    // In order: no token, the right id with a wrong secret, an id nobody has, text without the
    // separating dot, and the real token with one character added.
    for (const std::string& token : {std::string(), wrongSecret, std::string("deadbeef.cafe"), std::string("nodot"),
                                     p.token + "x"}) {
        Answer a = Call("GET", path, "", token);
        EXPECT_EQ(a.status, 401) << token;
    }
    EXPECT_EQ(Call("POST", "/v1/profiles", R"({"ids": []})", wrongSecret).status, 401);
    EXPECT_EQ(Call("PUT", "/v1/players/me/name", R"({"name": "Mallory"})", wrongSecret).status, 401);
    // Dropping the last four characters, "page", turns the path into the one for reports.
    EXPECT_EQ(Call("POST", path.substr(0, path.size() - 4) + "reports", R"({"reportId": "x", "score": 999})", "").status, 401);

    const auto lines = LogLines();
    ASSERT_GE(lines.size(), 8u);
    // Five refused pages and the three calls after them make eight, and each must leave exactly
    // one line starting with 401.
    int refusals = 0;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(wrongSecret.substr(p.id.size() + 1)), std::string::npos) << line;
        // The real secret matters here too, because the token with the added character contains it
        // and a log of the rejected value would reveal it.
        EXPECT_EQ(line.find(p.token.substr(p.id.size() + 1)), std::string::npos) << line;
        if (line.rfind("401 ", 0) == 0) ++refusals;
    }
    EXPECT_EQ(refusals, 8);
    EXPECT_THAT(lines, ::testing::Contains(::testing::HasSubstr("wrong token for player " + p.id)));
    // The board and the name are untouched.
    EXPECT_EQ(Page(p).body["player"]["score"], 10);
    EXPECT_EQ(Call("POST", "/v1/profiles", json{{"ids", {p.id}}}.dump(), p.token).body["profiles"][0]["name"], "P");
}

TEST_F(BoardServiceTest, ReportsBeyondTenAMinuteAreRefusedWith429) {
    Player p = Register("P"), q = Register("Q");
    // Ids "0r" to "9r" with scores 0 to 9 use up the ten reports allowed, all at the same moment
    // of the fixed clock.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Report(p, i, std::to_string(i) + "r").status, 200) << i;
    Answer refused = Report(p, 1000, "10r");
    EXPECT_EQ(refused.status, 429);
    // The clock stands exactly at the start of a minute, so the whole 60 seconds remain.
    EXPECT_EQ(refused.retryAfter, "60");
    EXPECT_EQ(Page(p).body["player"]["score"], 9);
    // Repeats of reports already stored are still answered, and other players are not held back.
    EXPECT_EQ(Report(p, 5, "5r").status, 200);
    EXPECT_EQ(Report(q, 1, "q").status, 200);
    // The refused report goes through in the next minute.
    now_ += 60;
    // The same id is accepted as new, so a refusal must not leave a record of the report; if it
    // did, the score of 1000 would be lost as a repeat.
    EXPECT_EQ(Report(p, 1000, "10r").status, 200);
    EXPECT_EQ(Page(p).body["player"]["score"], 1000);
}

TEST_F(BoardServiceTest, NamesAndProfiles) {
    Player p = Register("Anna"), q = Register("Ben");
    EXPECT_EQ(Call("PUT", "/v1/players/me/name", R"({"name": "Anna Lee"})", p.token).status, 200);
    Answer a = Call("POST", "/v1/profiles", json{{"ids", {q.id, "unknown", p.id}}}.dump(), q.token);
    ASSERT_EQ(a.status, 200);
    // The profiles follow the order of the ids asked for, Ben before Anna Lee, and an unknown id
    // is left out rather than answered with null or an error.
    EXPECT_EQ(a.body["profiles"],
              json::parse(R"([{"id":")" + q.id + R"(","name":"Ben"},{"id":")" + p.id + R"(","name":"Anna Lee"}])"));
    // Registering without a body gives the plain name.
    Answer anon = Call("POST", "/v1/players", "", "");
    EXPECT_EQ(anon.status, 201);
    EXPECT_EQ(anon.body["name"], "Player");
}

TEST_F(BoardServiceTest, RedisAwayIsA503AndTheServiceRecoversWhenItIsBack) {
    Player p = Register("P");
    ASSERT_EQ(Report(p, 42, "before").status, 200);
    redis_->Stop();
    Answer away = Report(p, 43, "during");
    EXPECT_EQ(away.status, 503);
    EXPECT_THAT(away.body.value("error", ""), ::testing::HasSubstr("try again"));
    redis_->Start();
    // The append-only file brought back what was acknowledged.
    EXPECT_EQ(Page(p).body["player"]["score"], 42);
    // The report refused during the outage is sent with its old id and now counts as a normal
    // first report.
    EXPECT_EQ(Report(p, 43, "during").status, 200);
    EXPECT_EQ(Page(p).body["player"]["score"], 43);
}

TEST_F(BoardServiceTest, ARedisThatHangsIsA503InTimeAndNothingIsCountedTwice) {
    Player p = Register("P");
    redis_->Pause();
    // The command is already on its way when the service gives up, so this 503 means "not known",
    // not "not stored".
    Answer stalled = Report(p, 77, "held");
    redis_->Resume();
    EXPECT_EQ(stalled.status, 503);
    EXPECT_THAT(stalled.body.value("error", ""), ::testing::HasSubstr("did not answer in time"));
    // Redis runs the report once it thaws; the game's outbox sends it again and is told so.
    RedisPool pool(redis_->address(), "");
    // The record is keyed by player, board and report id, the three parts that make a report
    // unique.
    const std::string record = "cr:report:" + p.id + ":" + kBoard + ":held";
    // Waits up to 200 x 10 ms, two seconds, for Redis to work through the held command, so that
    // the resend below is sure to come second.
    for (int i = 0; i < 200 && pool.Take().Command({"EXISTS", record}).integer() == 0; ++i) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    Answer again = Report(p, 77, "held");
    ASSERT_EQ(again.status, 200);
    // True proves that the held report was stored although its sender was told 503.
    EXPECT_TRUE(again.body["repeated"]);
    EXPECT_EQ(Page(p).body["player"]["score"], 77);
}

TEST_F(BoardServiceTest, AReportIdBelongsToItsBoard) {
    Player p = Register("P");
    // The first use on each board is new, even with an id the player has already used on another.
    EXPECT_FALSE(Report(p, 70, "same").body["repeated"]);
    Answer other = Report(p, 30, "same", "other");
    ASSERT_EQ(other.status, 200);
    EXPECT_FALSE(other.body["repeated"]);
    EXPECT_EQ(other.body["best"], 30);
    RedisPool pool(redis_->address(), "");
    // Read straight from the sorted set: 30 shows that neither the 70 from the main board nor its
    // record leaked into this one.
    EXPECT_EQ(pool.Take().Command({"ZSCORE", "cr:lb:other:all", p.id}).text(), "30");
    EXPECT_TRUE(Report(p, 99, "same", "other").body["repeated"]);
}

TEST_F(BoardServiceTest, RegistrationsFromOneAddressAreLimitedAMinute) {
    // Fills the limit exactly; the twentieth registration must still pass and the next one fail.
    for (int i = 0; i < kRegistrationsPerMinute; ++i) ASSERT_FALSE(Register("R").id.empty()) << i;
    Answer refused = Call("POST", "/v1/players", R"({"name": "One too many"})", "");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.retryAfter, "60");  // the clock stands at the start of a minute
    EXPECT_THAT(refused.body.value("error", ""), ::testing::HasSubstr("registrations"));
    EXPECT_THAT(LogLines(), ::testing::Contains(::testing::HasSubstr("429 POST /v1/players from 127.0.0.1")));

    // Another address is not held back.
    const int fd = Connect("127.0.0.7");
    // "Connection: close" lets Receive return as soon as the service hangs up instead of sitting
    // out its full wait.
    SendText(fd, "POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(Receive(fd, 2000).rfind("HTTP/1.1 201 ", 0), 0u);
    close(fd);

    now_ += 60;
    EXPECT_FALSE(Register("Next minute").id.empty());
}

TEST_F(BoardServiceTest, TokensOfPlayersWhoNeverReportExpire) {
    Player p = Register("P"), q = Register("Q");
    RedisPool pool(redis_->address(), "");
    auto redis = pool.Take();
    const long long ttl = redis.Command({"TTL", "cr:token:" + p.id}).integer();
    // A new token lives 30 days; the day of slack below that leaves room for the seconds the test
    // has already used.
    EXPECT_GT(ttl, 29 * 24 * 3600);
    EXPECT_LE(ttl, 30 * 24 * 3600);
    ASSERT_EQ(Report(p, 5, "first").status, 200);
    // The first accepted report removes the expiry, so a player who has a score keeps the token
    // for good.
    EXPECT_EQ(redis.Command({"TTL", "cr:token:" + p.id}).integer(), -1);
    EXPECT_GT(redis.Command({"TTL", "cr:token:" + q.id}).integer(), 0);

    // Once expired, the token is refused; a token kept in the older hash of tokens still works.
    redis.Command({"DEL", "cr:token:" + q.id});
    EXPECT_EQ(Page(q).status, 401);
    // With the player's own key gone, the service has to find the hash of the token here, by
    // player id.
    redis.Command({"HSET", "cr:tokens", q.id, Sha256Hex(q.token)});
    EXPECT_EQ(Page(q).status, 200);
}

TEST_F(BoardServiceTest, SlowClientsHoldNoRequestBack) {
    // 70 requests whose headers never end, each on its own connection, and one that says nothing.
    std::vector<int> slow;
    for (int i = 0; i < 70; ++i) {
        slow.push_back(Connect());
        // The blank line that ends the headers is left out, so each request stays unfinished.
        SendText(slow.back(), "POST /v1/players HTTP/1.1\r\nHost: x\r\n");
    }
    const int silent = Connect();
    // Registering before the service has taken in all 71 would prove nothing about slow clients
    // holding others back. With two loops, one blocking read per connection would have stalled
    // both by now.
    WaitForConnections(71);
    Player p = Register("Quick");
    EXPECT_FALSE(p.id.empty());
    // Answered while every slow one was still open, well inside their deadline.
    int open = 0;
    for (int fd : slow) open += Closed(fd) ? 0 : 1;
    EXPECT_EQ(open, 70);

    // Their deadline then closes each with a 408, although one of them keeps sending.
    const auto start = steady_clock::now();
    bool answered = false;
    // A header line every 50 ms keeps bytes arriving. If each one restarted the deadline, the
    // connection would stay open and this loop would run to its five-second end.
    while (!answered && steady_clock::now() - start < seconds(5)) {
        SendText(slow[0], "X-Dribble: 1\r\n");
        answered = Closed(slow[0]);
        std::this_thread::sleep_for(milliseconds(50));
    }
    for (int fd : slow) {
        // The peek in Closed left the answer unread, so the first connection still delivers its
        // 408 here.
        EXPECT_EQ(Receive(fd, 3000).rfind("HTTP/1.1 408 ", 0), 0u);
        close(fd);
    }
    // The silent one is closed by the same deadline, with nothing to answer.
    EXPECT_EQ(Receive(silent, 3000), "");
    // Receive also returns nothing when a connection stays open and quiet, so the close needs its
    // own check.
    EXPECT_TRUE(Closed(silent));
    close(silent);
    WaitForConnections(0);
}

TEST_F(BoardServiceTest, ConnectionsOverTheCapAreRefusedAtOnce) {
    // Connections that earlier tests have just closed may still be counted and would use up places
    // under the cap.
    WaitForConnections(0);
    // Keep-alive connections that were answered once and wait for their next request.
    std::vector<int> idle;
    for (int i = 0; i < kMaxConnections; ++i) {
        idle.push_back(Connect());
        SendText(idle.back(), "GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    // A 200 on each one shows that all 200 were accepted and served, so the next connection is the
    // first over the cap.
    for (int fd : idle) ASSERT_EQ(ReadAnswer(fd).rfind("HTTP/1.1 200 ", 0), 0u);
    WaitForConnections(kMaxConnections);
    const int extra = Connect();
    // Nothing is sent first: the refusal has to come on connecting, without waiting for a request.
    const std::string refused = Receive(extra, 2000);
    EXPECT_EQ(refused.rfind("HTTP/1.1 503 ", 0), 0u) << refused;
    EXPECT_THAT(refused, ::testing::HasSubstr("too many connections"));
    close(extra);
    // The idle ones are served as before, and a closed one makes room.
    SendText(idle[0], "GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(ReadAnswer(idle[0]).rfind("HTTP/1.1 200 ", 0), 0u);
    close(idle[1]);
    WaitForConnections(kMaxConnections - 1);
    // This call opens its own connection and takes the place just freed.
    EXPECT_FALSE(Register("Room").id.empty());
    for (size_t i = 0; i < idle.size(); ++i) {
        // Number 1 is already closed, and its descriptor number may since have been given to
        // another socket, which a second close would hit.
        if (i != 1) close(idle[i]);
    }
    WaitForConnections(0);
}

TEST_F(BoardServiceTest, ChunkedAndPipelinedRequests) {
    Player p = Register("P");
    const std::string path = std::string("/v1/boards/") + kBoard + "/reports";
    const std::string head = "POST " + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + p.token +
                             "\r\nTransfer-Encoding: chunked\r\n\r\n";
    // A chunked body is read whole; two requests sent at once are answered in order.
    const std::string body = R"({"reportId": "c1", "score": 64})";
    char size[16];
    // The body is 31 bytes and is split into 21 and 10. Chunk sizes are hexadecimal, so they read
    // "15" and "a", and a chunk of size 0 ends the body.
    std::snprintf(size, sizeof size, "%zx", body.size() - 10);
    const std::string chunked = head + size + "\r\n" + body.substr(0, body.size() - 10) + "\r\na\r\n" +
                                body.substr(body.size() - 10) + "\r\n0\r\n\r\n";
    int fd = Connect();
    // Closing is asked for only in the second request, so the connection has to survive the first
    // one and then end, which lets Receive return.
    SendText(fd, chunked + "GET /v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::string both = Receive(fd, 2000);
    close(fd);
    EXPECT_EQ(both.rfind("HTTP/1.1 200 ", 0), 0u) << both;
    EXPECT_THAT(both, ::testing::HasSubstr(R"("score":64)"));
    // Starting at 10 skips the first status line, so a match is the second answer.
    EXPECT_NE(both.find("HTTP/1.1 200 ", 10), std::string::npos) << both;

    // Over 16 KiB in chunks is a 413, like a Content-Length over it.
    fd = Connect();
    const std::string chunk(8 * 1024, ' ');
    std::snprintf(size, sizeof size, "%zx", chunk.size());
    // Two chunks of 8 KiB come to 16,384 bytes, exactly the limit, and the third adds the one byte
    // that goes over it. A limit checked per chunk would let this through.
    SendText(fd, head + size + "\r\n" + chunk + "\r\n" + size + "\r\n" + chunk + "\r\n1\r\n \r\n0\r\n\r\n");
    EXPECT_EQ(Receive(fd, 2000).rfind("HTTP/1.1 413 ", 0), 0u);
    close(fd);
    EXPECT_EQ(Page(p).body["player"]["score"], 64);
}

}  // namespace
