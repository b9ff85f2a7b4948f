#pragma once
// Web requests: HTTP GET (and POST) answered on the main thread.
//
//   auto request = WebRequest::Get(url);
//   request->Send();
//   co_await request;                       // in a coroutine, like a scene load
//   if (request->isNetworkError() || request->isHttpError()) Log::Error(request->error());
//   else use(request->text());
//
// or, outside a coroutine, request->Send([](WebRequest& r) { ... }) with the request kept alive by
// the caller. The transfer runs in the installed backend; Web::Poll(), once a frame in the input
// step, moves it on and delivers completions, so the results and the callbacks only ever change on
// the main thread, never inside Send. Releasing the last reference to a request cancels it: no
// callback follows.
//
// Every request ends: a connection that cannot be made in the connect time-out, or a server that
// sends nothing for the stall time, ends as a network error; so does a body larger than the cap,
// which is never held in memory beyond it. With web requests turned off (Web::SetOffline, or no
// backend installed) every request fails at once as a network error.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/coroutine.h"

class FrameService;

class WebRequest : public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
public:
    enum class Result {
        InProgress,       // not sent yet, or under way
        Success,          // an answer arrived (whatever its status code)
        ConnectionError,  // no connection, no answer in time, the answer broken off or too large
        ProtocolError,    // an answer with an error status (400 and above)
    };
    using Completion = std::function<void(WebRequest&)>;

    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body, std::string contentType);
    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Before Send.
    void SetRequestHeader(std::string name, std::string value);
    // Starts the transfer; `done` (may be empty) runs on the main thread when it has ended. A
    // request is sent once; a second Send does nothing.
    void Send(Completion done = {});
    // Ends the transfer now as a network error ("Request aborted"); its completion still runs.
    void Abort();

    bool isDone() const override { return result_ != Result::InProgress; }
    Result result() const { return result_; }
    bool isNetworkError() const { return result_ == Result::ConnectionError; }
    bool isHttpError() const { return result_ == Result::ProtocolError; }
    // 0 when no answer arrived.
    long responseCode() const { return responseCode_; }
    // The platform's words for what went wrong: the network fault, or the answer's status line
    // ("HTTP/1.1 404 Not Found"). Empty on success.
    const std::string& error() const { return error_; }
    // The body of the answer, as it came (also the body of an error status).
    const std::string& text() const { return body_; }

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }
    const std::string& requestBody() const { return requestBody_; }
    const std::string& contentType() const { return contentType_; }
    const std::vector<std::pair<std::string, std::string>>& requestHeaders() const { return headers_; }
    bool sent() const { return sent_; }

    // For backends: the transfer has ended. Called on the main thread, from the backend's Poll (or
    // its Start, for a request that fails at once); the completion follows in the same Web::Poll.
    void Finish(Result result, long responseCode, std::string error, std::string body);

private:
    WebRequest(std::string method, std::string url);
    friend class Web;

    std::string method_;
    std::string url_;
    std::string requestBody_;
    std::string contentType_;
    std::vector<std::pair<std::string, std::string>> headers_;
    Completion done_;
    Result result_ = Result::InProgress;
    long responseCode_ = 0;
    std::string error_;
    std::string body_;
    bool sent_ = false;
    bool started_ = false;   // handed to the backend and not yet finished
    bool notified_ = false;  // its completion has run (or it had none)
};

// The transfers themselves. One lives per process (installed by the app); all calls come from the
// main thread. Start begins a transfer (it may finish it at once); Cancel forgets one that is still
// under way, with no Finish; Poll moves the transfers on and calls Finish for those that ended.
class WebBackend {
public:
    virtual ~WebBackend() = default;
    virtual void Start(WebRequest& request) = 0;
    virtual void Cancel(WebRequest& request) = 0;
    virtual void Poll() = 0;
};

struct WebLimits {
    std::chrono::milliseconds connectTimeout{15000};
    // Nothing received for this long ends the request (the server accepted and fell silent).
    std::chrono::milliseconds stallTimeout{30000};
    size_t maxBodyBytes = 1024 * 1024;
};

class Web {
public:
    // Not owned; null means no network (every request fails at once as a network error).
    static void Install(WebBackend* backend);
    static WebBackend* Installed();  // what Install was given; null when nothing is
    // Whether a request can reach the network: a backend is installed and requests are not turned
    // off. What fails while not is no news to the player who turned them off.
    static bool enabled();
    // Turns web requests off (and on again): while off every request fails at once as a network
    // error, whatever backend is installed.
    static void SetOffline(bool offline);
    static bool offline();
    // Once a frame, on the main thread: moves transfers on and runs the completions that are due.
    static void Poll();
    // Requests sent and not yet completed (their completion not yet run).
    static size_t inFlight();
    // Takes part in the frame: polls in the input step.
    static FrameService& Service();

private:
    friend class WebRequest;
    static void Started(WebRequest& request);
    static void Released(WebRequest& request);
    static void Finished(WebRequest& request);
};

// libcurl's multi interface on the main thread (name resolution may run on curl's own thread):
// http and https only, redirects followed, the limits above.
std::unique_ptr<WebBackend> MakeCurlWebBackend(WebLimits limits = {});
// In the browser (the web build): Emscripten's fetch, with the same limits (the body's cap checked
// once the answer is in).
std::unique_ptr<WebBackend> MakeFetchWebBackend(WebLimits limits = {});
