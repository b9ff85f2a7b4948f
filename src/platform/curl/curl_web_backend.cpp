// Web requests on libcurl's multi interface, moved on by Web::Poll once a frame on the main thread.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web.h"

namespace {
using SteadyClock = std::chrono::steady_clock;

// One running request with all that libcurl points into. It lives on the heap behind a unique_ptr
// because the easy handle keeps its address for the callbacks and as private data, so it must not
// move when transfers_ grows.
struct Transfer {
    WebRequest* request = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    std::string statusLine;
    size_t maxBody = 0;
    bool tooLarge = false;
    SteadyClock::time_point lastActivity;

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastActivity = SteadyClock::now();
    // The body never exceeds maxBody, so the subtraction cannot wrap. With a limit of 100 and 90
    // bytes held, a chunk of 10 fits and one of 11 ends the transfer.
    if (n > t->maxBody - t->body.size()) {
        t->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastActivity = SteadyClock::now();
    // Each answer (a redirect's too) begins with its status line; the last one is the one that counts.
    if (n >= 5 && std::string_view(data, 5) == "HTTP/") {
        std::string line(data, n);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        t->statusLine = std::move(line);
    }
    return n;
}

class CurlWebBackend final : public WebBackend {
public:
    explicit CurlWebBackend(WebLimits limits) : limits_(limits) {
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        (void)initialised;
        multi_ = curl_multi_init();
    }
    ~CurlWebBackend() override {
        // Easy handles must leave the multi handle before they are cleaned up, and the multi
        // handle is cleaned up last.
        for (auto& t : transfers_) curl_multi_remove_handle(multi_, t->easy);
        transfers_.clear();
        curl_multi_cleanup(multi_);
    }

    void Start(WebRequest& request) override {
        auto t = std::make_unique<Transfer>();
        t->request = &request;
        t->maxBody = limits_.maxBodyBytes;
        t->lastActivity = SteadyClock::now();
        t->easy = curl_easy_init();
        // Finish only queues the completion for Web::Poll, so failing inside Start runs no
        // completion; the half-built Transfer is freed on return.
        if (!t->easy || !multi_) {
            request.Finish(WebRequest::Result::ConnectionError, 0, "Cannot start a web request", {});
            return;
        }
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, request.url().c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 8L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectTimeout.count()));
        // Stops early when the server announces a size over the limit; OnBody counts the bytes
        // actually received for answers that announce none.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes));
        if (request.method() == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // The size has to be set before COPYPOSTFIELDS, which otherwise measures the body with
            // strlen and cuts it at the first zero byte.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.requestBody().size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.requestBody().c_str());
            if (!request.contentType().empty())
                t->headers = curl_slist_append(t->headers, ("Content-Type: " + request.contentType()).c_str());
        }
        for (const auto& [name, value] : request.requestHeaders())
            t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
        // libcurl does not copy this list, so the Transfer keeps it until its easy handle is gone.
        if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

        if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
            request.Finish(WebRequest::Result::ConnectionError, 0, "Cannot start a web request", {});
            return;
        }
        transfers_.push_back(std::move(t));
    }

    // Drops the transfer without finishing the request: Web and WebRequest::Abort do that
    // themselves where it is needed. A request with no transfer here is left alone.
    void Cancel(WebRequest& request) override {
        auto it = std::find_if(transfers_.begin(), transfers_.end(),
                               [&](const auto& t) { return t->request == &request; });
        if (it == transfers_.end()) return;
        curl_multi_remove_handle(multi_, (*it)->easy);
        transfers_.erase(it);
    }

    void Poll() override {
        if (transfers_.empty()) return;
        int running = 0;
        // Does what can be done now without waiting; OnHeader and OnBody run inside this call.
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            // The result is passed by value because Close removes the easy handle, after which msg
            // is no longer valid.
            if (t) End(*t, msg->data.result);
        }
        // A server that accepted the connection and then fell silent.
        const auto now = SteadyClock::now();
        // Close erases the entry at i, so the index advances only when the transfer stays.
        for (size_t i = 0; i < transfers_.size();) {
            Transfer& t = *transfers_[i];
            // lastActivity is set in Start and moved on only by bytes of the answer, so time spent
            // connecting or sending counts as silence too.
            if (now - t.lastActivity >= limits_.stallTimeout) {
                // Whole seconds, rounded down: a limit of 2500 ms reads as 2 s.
                const long seconds = static_cast<long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(limits_.stallTimeout).count() / 1000);
                Close(t, WebRequest::Result::ConnectionError, 0,
                      "No answer from the server for " + std::to_string(seconds) + " s");
            } else {
                ++i;
            }
        }
    }

private:
    void End(Transfer& t, CURLcode code) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        // Checked before the general error, since stopping in OnBody would otherwise be reported
        // as a plain write error.
        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            Close(t, WebRequest::Result::ConnectionError, status,
                  "The answer is larger than " + std::to_string(limits_.maxBodyBytes) + " bytes");
        } else if (code != CURLE_OK) {
            // curl's own words for the kind of fault; its detailed message carries timings that
            // would make every retry's line different.
            Close(t, WebRequest::Result::ConnectionError, status, curl_easy_strerror(code));
        } else if (status >= 400) {
            // Something like "HTTP/1.1 404 Not Found", or "HTTP 404" when no status line was kept.
            // The body still goes to the request.
            std::string text = t.statusLine.empty() ? "HTTP " + std::to_string(status) : t.statusLine;
            Close(t, WebRequest::Result::ProtocolError, status, std::move(text));
        } else {
            Close(t, WebRequest::Result::Success, status, {});
        }
    }

    // Ends the transfer and hands the result to its request; `t` is gone afterwards.
    void Close(Transfer& t, WebRequest::Result result, long status, std::string error) {
        auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const auto& p) { return p.get() == &t; });
        if (it == transfers_.end()) return;
        // Keeps the Transfer alive past the erase, so that its handle can be removed and its body
        // moved out.
        std::unique_ptr<Transfer> owned = std::move(*it);
        transfers_.erase(it);
        curl_multi_remove_handle(multi_, owned->easy);
        std::string body = std::move(owned->body);
        // Part of an answer is not handed out as if it were whole.
        if (result == WebRequest::Result::ConnectionError) body.clear();
        owned->request->Finish(result, status, std::move(error), std::move(body));
    }

    WebLimits limits_;
    CURLM* multi_ = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};
}  // namespace

std::unique_ptr<WebBackend> MakeCurlWebBackend(WebLimits limits) { return std::make_unique<CurlWebBackend>(limits); }
