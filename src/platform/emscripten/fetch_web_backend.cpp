// Web requests in the browser through Emscripten's fetch (an XMLHttpRequest under the hood). The
// browser ends each transfer on its own event loop, between frames; the answer is parked here and
// handed to its request in the next Poll, on the main thread like every other backend's.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/web.h"

namespace {
struct Transfer {
    // Not owned: a request destroyed while its transfer is listed must be cancelled first, or Poll
    // would call Finish on a dead object.
    WebRequest* request = nullptr;
    emscripten_fetch_t* fetch = nullptr;  // null once the browser has ended it
    std::vector<std::string> headerStorage;
    std::vector<const char*> headers;  // name, value, ..., null
    std::string body;
    bool ended = false;
    long status = 0;
    std::string statusText;
    std::string answer;
};

// A transfer stays in transfers_ from Start until Close or Cancel; in between, OnEnd records the
// outcome and sets ended, and Poll turns that into a result for the request.
class FetchWebBackend final : public WebBackend {
public:
    explicit FetchWebBackend(WebLimits limits) : limits_(limits) {}
    ~FetchWebBackend() override {
        for (auto& t : transfers_) Forget(*t);
    }

    // A wrong scheme or a null handle finishes the request before Start returns; other outcomes
    // wait for Poll.
    void Start(WebRequest& request) override {
        const std::string& url = request.url();
        if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
            request.Finish(WebRequest::Result::ConnectionError, 0, "Unsupported protocol", {});
            return;
        }
        auto t = std::make_unique<Transfer>();
        t->request = &request;
        for (const auto& [name, value] : request.requestHeaders()) {
            t->headerStorage.push_back(name);
            t->headerStorage.push_back(value);
        }
        if (request.method() == "POST" && !request.contentType().empty()) {
            t->headerStorage.push_back("Content-Type");
            t->headerStorage.push_back(request.contentType());
        }
        // Pointers are taken only once headerStorage is full, as a push_back that reallocates
        // would leave them dangling. One request header and a content type give four strings, then
        // the null that ends the list.
        for (const std::string& h : t->headerStorage) t->headers.push_back(h.c_str());
        t->headers.push_back(nullptr);
        t->body = request.requestBody();

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        // At most size minus one characters are copied, so the last byte stays the zero that
        // emscripten_fetch_attr_init put there.
        std::strncpy(attr.requestMethod, request.method().c_str(), sizeof attr.requestMethod - 1);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.onsuccess = &OnEnd;
        attr.onerror = &OnEnd;
        attr.userData = this;
        attr.requestHeaders = t->headers.data();
        // The browser offers one time-out for the whole transfer: the connect time plus the stall time.
        attr.timeoutMSecs = static_cast<unsigned>((limits_.connectTimeout + limits_.stallTimeout).count());
        if (request.method() == "POST") {
            // Emscripten reads the body from this memory while the fetch runs, which is why the
            // transfer holds its own copy.
            attr.requestData = t->body.data();
            attr.requestDataSize = t->body.size();
        }
        // The plain pointer is taken first because t is empty after the move.
        Transfer* raw = t.get();
        transfers_.push_back(std::move(t));
        raw->fetch = emscripten_fetch(&attr, url.c_str());
        if (!raw->fetch) Close(*raw, WebRequest::Result::ConnectionError, 0, "Cannot start a web request");
    }

    void Cancel(WebRequest& request) override {
        auto it = std::find_if(transfers_.begin(), transfers_.end(),
                               [&](const auto& t) { return t->request == &request; });
        if (it == transfers_.end()) return;
        Forget(**it);
        transfers_.erase(it);
    }

    void Poll() override {
        // Close erases entry i and the next one moves into its place, so i advances only past
        // transfers still running.
        for (size_t i = 0; i < transfers_.size();) {
            Transfer& t = *transfers_[i];
            if (!t.ended) {
                ++i;
                continue;
            }
            // The size is tested before the HTTP status: with a cap of 1000 bytes, a 404 carrying
            // 1001 is a ConnectionError with status 404, one carrying 1000 a ProtocolError.
            if (t.status == 0)
                Close(t, WebRequest::Result::ConnectionError, 0, "Could not connect to the server");
            else if (t.answer.size() > limits_.maxBodyBytes)
                Close(t, WebRequest::Result::ConnectionError, t.status,
                      "The answer is larger than " + std::to_string(limits_.maxBodyBytes) + " bytes");
            else if (t.status >= 400)
                Close(t, WebRequest::Result::ProtocolError, t.status,
                      "HTTP " + std::to_string(t.status) + (t.statusText.empty() ? "" : " " + t.statusText));
            else
                Close(t, WebRequest::Result::Success, t.status, {});
        }
    }

private:
    static void OnEnd(emscripten_fetch_t* fetch) {
        auto* self = static_cast<FetchWebBackend*>(fetch->userData);
        auto it = std::find_if(self->transfers_.begin(), self->transfers_.end(),
                               [&](const auto& t) { return t->fetch == fetch; });
        if (it != self->transfers_.end()) {
            Transfer& t = **it;
            t.ended = true;
            t.status = fetch->status;
            t.statusText = fetch->statusText;
            // The bytes are copied because closing the fetch below frees them.
            if (fetch->data && fetch->numBytes > 0)
                t.answer.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
            t.fetch = nullptr;
        }
        emscripten_fetch_close(fetch);
    }

    // Stops a transfer the browser still runs; its answer, if any comes, is dropped.
    static void Forget(Transfer& t) {
        if (!t.fetch) return;
        emscripten_fetch_t* f = t.fetch;
        t.fetch = nullptr;
        emscripten_fetch_close(f);
    }

    // Hands the result to the request; `t` is gone afterwards.
    void Close(Transfer& t, WebRequest::Result result, long status, std::string error) {
        auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const auto& p) { return p.get() == &t; });
        if (it == transfers_.end()) return;
        // Taking the entry out of the list before Finish keeps the list consistent should the
        // request's handler call Start or Cancel; t stays alive through owned until this returns.
        std::unique_ptr<Transfer> owned = std::move(*it);
        transfers_.erase(it);
        Forget(*owned);
        // A ProtocolError keeps its body, so the server's error text still reaches the request.
        std::string body = result == WebRequest::Result::ConnectionError ? std::string() : std::move(owned->answer);
        owned->request->Finish(result, status, std::move(error), std::move(body));
    }

    WebLimits limits_;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};
}  // namespace

std::unique_ptr<WebBackend> MakeFetchWebBackend(WebLimits limits) { return std::make_unique<FetchWebBackend>(limits); }
