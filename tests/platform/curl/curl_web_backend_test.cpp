/*
 * Checks the curl web backend by sending real HTTP requests to a server on the loopback interface.
 * One server serves the whole suite, while a fresh backend with tight limits is installed into the
 * process-wide Web for every test. Requests move forward when Web::Poll runs, so tests either poll
 * in a loop or let Runtime frames do it through Web::Service. Along with results and error texts,
 * the tests pin down when completions run and what happens when a request is released early or the
 * platform goes offline.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "loopback_http_server.h"
#include "platform/coroutine.h"
#include "platform/objects.h"
#include "platform/runtime.h"
#include "platform/web.h"

namespace {
using namespace std::chrono_literals;
using Result = WebRequest::Result;

class WebRequestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new LoopbackHttpServer();
        server_->Set("/version", {200, "1.2.4"});
        server_->Set("/crlf", {200, "1.2.3\r\n"});
        server_->Set("/empty", {200, ""});
        server_->Set("/broken", {500, "oops"});
        server_->Set("/silent", {200, "", true});
        // The two big bodies are 262145 bytes, one over the cap. The page at the cap is exactly
        // 262144, so together they fix the limit to the byte.
        server_->Set("/big", {200, std::string(kCap + 1, 'x')});
        server_->Set("/big-chunked", {200, std::string(kCap + 1, 'x'), false, true});
        server_->Set("/at-cap", {200, std::string(kCap, 'y'), false, true});
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        WebLimits limits;
        // Far below the 10 s deadline of RunUntilDone, so a stalled request ends through the
        // backend's own timeout and not by the test giving up.
        limits.stallTimeout = 400ms;  // short, so the silent server is found out quickly
        limits.maxBodyBytes = kCap;
        backend_ = MakeCurlWebBackend(limits);
        Web::Install(backend_.get());
    }
    void TearDown() override {
        // Offline mode and the installed backend are shared by the whole process, so both are put
        // back for the next test. Web holds a raw pointer to backend_ and must let go of it before
        // the fixture destroys it.
        server_->ReleaseSilent();
        Web::SetOffline(false);
        Web::Install(nullptr);
    }

    // Polls as frames would until the request is done (or 10 s have passed).
    static void RunUntilDone(const WebRequest& r) {
        // The steady clock is not moved by changes to the system time. The deadline turns a
        // request that never finishes into a failed check instead of a hang.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!r.isDone() && std::chrono::steady_clock::now() < deadline) {
            Web::Poll();
            std::this_thread::sleep_for(1ms);
        }
        Web::Poll();  // the completions of the poll that finished it have run; one more is harmless
    }

    static constexpr size_t kCap = 256 * 1024;
    // Shared by all tests of the suite, so pages set and requests counted in one test are still
    // there in the next.
    static LoopbackHttpServer* server_;
    std::unique_ptr<WebBackend> backend_;
};
LoopbackHttpServer* WebRequestTest::server_ = nullptr;

// One page and what its request must end with. An empty errorFragment means that the error text
// itself must be empty.
struct Case {
    const char* path;
    Result result;
    long code;
    const char* body;
    const char* errorFragment;
};

TEST_F(WebRequestTest, AnswersAndFaultsEndAsTheyShould) {
    // A protocol error keeps the server's status and body. A connection error leaves the body
    // empty, yet its code may still be 200: an oversized answer has sent its status before the cap
    // is passed, whereas the silent server never sent one.
    const Case cases[] = {
        {"/version", Result::Success, 200, "1.2.4", ""},
        {"/crlf", Result::Success, 200, "1.2.3\r\n", ""},
        {"/empty", Result::Success, 200, "", ""},
        {"/nowhere", Result::ProtocolError, 404, "no such page", "404 Not Found"},
        {"/broken", Result::ProtocolError, 500, "oops", "500 Internal Server Error"},
        {"/silent", Result::ConnectionError, 0, "", "No answer from the server"},
        {"/big", Result::ConnectionError, 200, "", "larger than"},
        {"/big-chunked", Result::ConnectionError, 200, "", "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = WebRequest::Get(server_->Url(c.path));
        int completions = 0;
        // The callback holds references to locals of this loop pass, which is sound because the
        // request is run to its end before the pass is over.
        r->Send([&](WebRequest& done) {
            ++completions;
            EXPECT_EQ(&done, r.get());
        });
        // Send only starts the request. Even a fast loopback answer is not taken in before the
        // first poll.
        EXPECT_FALSE(r->isDone());
        RunUntilDone(*r);
        ASSERT_TRUE(r->isDone());
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(r->result(), c.result);
        EXPECT_EQ(r->isNetworkError(), c.result == Result::ConnectionError);
        EXPECT_EQ(r->isHttpError(), c.result == Result::ProtocolError);
        EXPECT_EQ(r->responseCode(), c.code);
        EXPECT_EQ(r->text(), c.body);
        if (*c.errorFragment)
            EXPECT_NE(r->error().find(c.errorFragment), std::string::npos) << r->error();
        else
            EXPECT_EQ(r->error(), "");
    }
    EXPECT_EQ(Web::inFlight(), 0u);
}

// The cap is inclusive: kCap bytes succeed, while one byte more is a connection error in the table
// above.
TEST_F(WebRequestTest, ABodyRightAtTheCapArrivesWhole) {
    auto r = WebRequest::Get(server_->Url("/at-cap"));
    r->Send();
    RunUntilDone(*r);
    EXPECT_EQ(r->result(), Result::Success);
    EXPECT_EQ(r->text().size(), kCap);
}

TEST_F(WebRequestTest, ARefusedConnectionIsANetworkErrorInThePlatformsWords) {
    auto r = WebRequest::Get(LoopbackHttpServer::RefusingUrl("/get_version.php"));
    r->Send();
    RunUntilDone(*r);
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_FALSE(r->isHttpError());
    EXPECT_FALSE(r->error().empty());
}

TEST_F(WebRequestTest, OnlyHttpAndHttpsAreFetched) {
    // The empty text shows that nothing was read from the local file, and the refusal is reported
    // as a network error rather than thrown or ignored.
    auto r = WebRequest::Get("file:///etc/passwd");
    r->Send();
    RunUntilDone(*r);
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_EQ(r->text(), "");
}

TEST_F(WebRequestTest, CompletionsRunInAPollNeverInsideSend) {
    // A path no other test asks for, so that the request count checked at the end can only come
    // from this test.
    server_->Set("/offline-probe", {200, "1.2.4"});
    Web::SetOffline(true);
    auto r = WebRequest::Get(server_->Url("/offline-probe"));
    bool called = false;
    r->Send([&](WebRequest&) { called = true; });
    EXPECT_TRUE(r->isDone());  // offline: fails at once
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_FALSE(r->error().empty());
    EXPECT_FALSE(called);
    Web::Poll();
    EXPECT_TRUE(called);
    EXPECT_EQ(server_->requests("/offline-probe"), 0) << "nothing may reach the network while offline";
}

TEST_F(WebRequestTest, TurningOfflineEndsRequestsUnderWay) {
    auto r = WebRequest::Get(server_->Url("/silent"));
    r->Send();
    Web::Poll();
    Web::SetOffline(true);
    // There is no poll between going offline and this check: SetOffline itself must end the
    // request.
    EXPECT_TRUE(r->isNetworkError());
}

TEST_F(WebRequestTest, ReleasingARequestCancelsIt) {
    // Declared outside the block because the callback refers to it and must not outlive it, even
    // if it were wrongly called after the request is gone.
    bool called = false;
    {
        auto r = WebRequest::Get(server_->Url("/silent"));
        r->Send([&](WebRequest&) { called = true; });
        Web::Poll();
        EXPECT_EQ(Web::inFlight(), 1u);
    }
    EXPECT_EQ(Web::inFlight(), 0u);
    // Gives a completion left over from the released request the chance to run and be noticed.
    for (int i = 0; i < 50; ++i) Web::Poll();
    EXPECT_FALSE(called);
}

TEST_F(WebRequestTest, ACompletionMayReleaseAnotherFinishedRequest) {
    Web::SetOffline(true);
    auto a = WebRequest::Get(server_->Url("/version"));
    auto b = WebRequest::Get(server_->Url("/version"));
    bool bCalled = false;
    // Offline, both requests have finished by the time Send returns, so both completions wait for
    // the same poll. The first destroys the second request, whose completion must then be dropped
    // and not run on a dead object.
    a->Send([&](WebRequest&) { b.reset(); });
    b->Send([&](WebRequest&) { bCalled = true; });
    Web::Poll();
    EXPECT_FALSE(bCalled);
    EXPECT_EQ(Web::inFlight(), 0u);
}

TEST_F(WebRequestTest, PostCarriesItsBodyAndHeaders) {
    server_->Set("/echo", {200, "ok"});
    auto r = WebRequest::Post(server_->Url("/echo"), R"({"score":5})", "application/json");
    r->SetRequestHeader("Authorization", "Bearer abc");
    r->Send();
    RunUntilDone(*r);
    EXPECT_EQ(r->text(), "ok");
    const auto seen = server_->last("/echo");
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, R"({"score":5})");
    EXPECT_EQ(seen.get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(seen.get_header_value("Authorization"), "Bearer abc");
}

struct Fetcher : Component {
    std::string got;
    bool resumed = false;
    // The address is taken by value so that it lives in the coroutine frame. The request is a
    // local there too, and stays alive across the wait.
    Routine Fetch(std::string url) {
        auto r = WebRequest::Get(std::move(url));
        r->Send();
        co_await r;
        resumed = true;
        got = r->text();
    }
};

TEST_F(WebRequestTest, ACoroutineAwaitsARequestLikeASceneLoad) {
    Runtime rt;
    // With the service added, each rt.Frame polls the web, so this test never calls Web::Poll. The
    // service outlives the local runtime and is taken out again at the end.
    rt.AddService(&Web::Service());
    auto* f = GameObject::Create("fetcher")->AddComponent<Fetcher>();
    f->StartCoroutine(f->Fetch(server_->Url("/version")));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!f->resumed && std::chrono::steady_clock::now() < deadline) {
        rt.Frame(1.0 / 60);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(f->resumed);
    EXPECT_EQ(f->got, "1.2.4");
    rt.RemoveService(&Web::Service());
}

}  // namespace
