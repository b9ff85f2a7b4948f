#include "platform/web.h"

#include <algorithm>

#include "platform/runtime.h"

namespace {
const char* kOfflineText = "Web requests are turned off in this run";

// What stands in while no backend is installed: every request fails at once as a network error,
// so the rest of this file never asks whether there is a backend.
class NoNetwork : public WebBackend {
public:
    void Start(WebRequest& request) override { Finish(request); }
    void Cancel(WebRequest&) override {}
    void Poll() override {}
    static void Finish(WebRequest& request);
};
NoNetwork g_noNetwork;

struct WebState {
    WebBackend* backend = &g_noNetwork;
    bool offline = false;
    std::vector<WebRequest*> inFlight;   // sent, completion not yet run
    std::vector<WebRequest*> finished;   // ended, completion due at the next poll
    std::vector<WebRequest*> delivering; // the completions being run by this poll
};
WebState& S() {
    static WebState s;
    return s;
}

void Erase(std::vector<WebRequest*>& v, WebRequest* r) { v.erase(std::remove(v.begin(), v.end(), r), v.end()); }

class WebPolling : public FrameService {
public:
    void OnInput() override { Web::Poll(); }
};
}  // namespace

WebRequest::WebRequest(std::string method, std::string url) : method_(std::move(method)), url_(std::move(url)) {}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest("GET", std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
    std::shared_ptr<WebRequest> r(new WebRequest("POST", std::move(url)));
    r->requestBody_ = std::move(body);
    r->contentType_ = std::move(contentType);
    return r;
}

WebRequest::~WebRequest() { Web::Released(*this); }

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    if (!sent_) headers_.emplace_back(std::move(name), std::move(value));
}

void WebRequest::Send(Completion done) {
    if (sent_) return;
    sent_ = true;
    done_ = std::move(done);
    Web::Started(*this);
}

void WebRequest::Abort() {
    if (!started_) return;
    S().backend->Cancel(*this);
    Finish(Result::ConnectionError, 0, "Request aborted", {});
}

void WebRequest::Finish(Result result, long responseCode, std::string error, std::string body) {
    if (!started_) return;
    started_ = false;
    result_ = result == Result::InProgress ? Result::ConnectionError : result;
    responseCode_ = responseCode;
    error_ = std::move(error);
    body_ = std::move(body);
    Web::Finished(*this);
}

void NoNetwork::Finish(WebRequest& request) {
    request.Finish(WebRequest::Result::ConnectionError, 0, kOfflineText, {});
}

void Web::Install(WebBackend* backend) {
    WebState& s = S();
    if (!backend) backend = &g_noNetwork;
    if (s.backend == backend) return;
    // Transfers of the old backend cannot go on in the new one.
    std::vector<WebRequest*> running;
    for (WebRequest* r : s.inFlight)
        if (r->started_) running.push_back(r);
    for (WebRequest* r : running) {
        s.backend->Cancel(*r);
        r->Finish(WebRequest::Result::ConnectionError, 0, "Request aborted", {});
    }
    s.backend = backend;
}

WebBackend* Web::Installed() { return S().backend == &g_noNetwork ? nullptr : S().backend; }

bool Web::enabled() { return !S().offline && S().backend != &g_noNetwork; }

void Web::SetOffline(bool offline) {
    WebState& s = S();
    s.offline = offline;
    if (!offline) return;
    std::vector<WebRequest*> running;
    for (WebRequest* r : s.inFlight)
        if (r->started_) running.push_back(r);
    for (WebRequest* r : running) {
        s.backend->Cancel(*r);
        r->Finish(WebRequest::Result::ConnectionError, 0, kOfflineText, {});
    }
}

bool Web::offline() { return S().offline; }

size_t Web::inFlight() { return S().inFlight.size(); }

void Web::Started(WebRequest& r) {
    WebState& s = S();
    s.inFlight.push_back(&r);
    r.started_ = true;
    if (s.offline) {
        NoNetwork::Finish(r);
        return;
    }
    s.backend->Start(r);
}

void Web::Finished(WebRequest& r) { S().finished.push_back(&r); }

void Web::Released(WebRequest& r) {
    WebState& s = S();
    if (r.started_) s.backend->Cancel(r);
    r.started_ = false;
    Erase(s.inFlight, &r);
    Erase(s.finished, &r);
    // A completion may release a request whose own completion is still to come in this poll.
    std::replace(s.delivering.begin(), s.delivering.end(), &r, static_cast<WebRequest*>(nullptr));
}

void Web::Poll() {
    WebState& s = S();
    if (s.inFlight.empty()) return;
    if (!s.offline) s.backend->Poll();
    if (s.finished.empty()) return;
    s.delivering.swap(s.finished);
    // Completions run in the order the transfers ended; those that end meanwhile wait for the next poll.
    for (size_t i = 0; i < s.delivering.size(); ++i) {
        WebRequest* r = s.delivering[i];
        if (!r) continue;
        Erase(s.inFlight, r);
        r->notified_ = true;
        WebRequest::Completion done = std::move(r->done_);
        r->done_ = nullptr;
        if (done) done(*r);  // may release r, or send new requests
    }
    s.delivering.clear();
}

FrameService& Web::Service() {
    static WebPolling service;
    return service;
}
