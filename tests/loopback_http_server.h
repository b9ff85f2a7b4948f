#pragma once
// An HTTP server on 127.0.0.1 inside the test process, on a free port, with answers the test sets.
// Start one per suite: it listens on its own thread until destroyed.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class LoopbackHttpServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        bool silent = false;   // accept, read the request, then say nothing until released
        bool chunked = false;  // no Content-Length: the body comes in chunks
        std::string location;  // sent as the Location header (a redirect, with a 3xx status)
    };

    LoopbackHttpServer() {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
        server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackHttpServer() {
        ReleaseSilent();
        server_.stop();
        thread_.join();
    }

    // An address on a loopback port on which nothing listens: bound, then closed again.
    static std::string RefusingUrl(const std::string& path) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        close(fd);
        return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + path;
    }

    int port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // The answer for a path (without the query); unknown paths get 404.
    void Set(const std::string& path, Answer answer) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[path] = std::move(answer);
    }
    // Lets every silent handler return (with nothing sent), so the server can stop.
    void ReleaseSilent() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++releases_;
        cv_.notify_all();
    }
    int requests(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = counts_.find(path);
        return it == counts_.end() ? 0 : it->second;
    }
    // What the last request to a path carried.
    httplib::Request last(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = last_.find(path);
        return it == last_.end() ? httplib::Request{} : it->second;
    }

private:
    void Serve(const httplib::Request& req, httplib::Response& res) {
        Answer a;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ++counts_[req.path];
            last_[req.path] = req;
            auto it = answers_.find(req.path);
            if (it == answers_.end()) {
                res.status = 404;
                res.set_content("no such page", "text/plain");
                return;
            }
            a = it->second;
            if (a.silent) {
                const int seen = releases_;
                cv_.wait_for(lock, std::chrono::seconds(20), [&] { return releases_ != seen; });
                res.status = 444;
                return;
            }
        }
        res.status = a.status;
        if (!a.location.empty()) res.set_header("Location", a.location);
        if (a.chunked) {
            auto body = std::make_shared<std::string>(std::move(a.body));
            res.set_chunked_content_provider("text/plain", [body](size_t offset, httplib::DataSink& sink) {
                const size_t n = std::min<size_t>(64 * 1024, body->size() - offset);
                if (n > 0) sink.write(body->data() + offset, n);
                if (offset + n >= body->size()) sink.done();
                return true;
            });
        } else {
            res.set_content(a.body, "text/plain");
        }
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    int releases_ = 0;
    std::map<std::string, Answer> answers_;
    std::map<std::string, int> counts_;
    std::map<std::string, httplib::Request> last_;
};
