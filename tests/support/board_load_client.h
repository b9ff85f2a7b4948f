/*
 * Puts load on the service and collects what is needed to judge it afterwards. RegisterPlayers
 * comes first, since its ids and tokens go into the requests that LoadClient sends. Run gives each
 * thread its own LoadFigures and merges them after the join, so the figures need no lock. The
 * acknowledged reports then go to CheckAcknowledged with the same player list, because reports
 * name players by their index in it. ReportRequest builds a request for a single report, such as a
 * refused one, and IdleConnections adds connections that stay silent.
 */
#pragma once
// Load on clearround-board instances over loopback, for the load benchmark and the failover test:
// a few client threads, each driving its share of keep-alive connections through epoll, every
// connection alternating a score report and a page load. Latencies, refusals and every report a
// service acknowledged are kept, so the caller can check that Redis holds each of them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "redis_pool.h"

struct LoadPlayer {
    std::string id, token;
};

// Also used for pending and refused reports. The player is an index into the vector given to
// LoadClient, so these entries mean nothing beside another or reordered list.
struct LoadAcked {
    int player;
    std::string reportId;
    int64_t score;
};

struct LoadFigures {
    std::vector<double> reportMs, pageMs;
    std::map<std::string, long> errors;  // "503", "no answer", ...
    std::vector<LoadAcked> acked;
    // Being listed here does not prove that the service dropped the report: it may have been
    // recorded and just the answer lost.
    std::vector<LoadAcked> refused;  // reports not acknowledged: what a game's outbox would send again
    std::chrono::steady_clock::time_point firstError{}, lastError{};

    // Takes a copy so that sorting leaves the caller's samples in order. With 4 samples, p = 0.5
    // gives index 2, the third smallest; p = 1 would give index 4 and is held at 3.
    static double Percentile(std::vector<double> v, double p) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
    }
    void Merge(const LoadFigures& o) {
        reportMs.insert(reportMs.end(), o.reportMs.begin(), o.reportMs.end());
        pageMs.insert(pageMs.end(), o.pageMs.begin(), o.pageMs.end());
        for (auto& [k, n] : o.errors) errors[k] += n;
        acked.insert(acked.end(), o.acked.begin(), o.acked.end());
        refused.insert(refused.end(), o.refused.begin(), o.refused.end());
        // A default time point means no error yet. It would win a plain minimum, so it is ruled
        // out on both sides; for lastError the maximum drops it without a test.
        if (o.firstError != std::chrono::steady_clock::time_point{} &&
            (firstError == std::chrono::steady_clock::time_point{} || o.firstError < firstError)) {
            firstError = o.firstError;
        }
        lastError = std::max(lastError, o.lastError);
    }
};

namespace board_load {

// Returns a blocking socket that the caller must close, or -1 if the connection fails.
inline int Dial(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    const int one = 1;
    // Without this the kernel may hold back a small request while earlier data is unacknowledged,
    // and that delay would show up in the latencies.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Where a whole answer ends in buf (0 while incomplete), and its status.
inline size_t AnswerEnd(const std::string& buf, int& status) {
    const size_t head = buf.find("\r\n\r\n");
    if (head == std::string::npos) return 0;
    // The status follows "HTTP/1.1 ", which is 9 characters long. It is set as soon as the head is
    // complete, even while the result is still 0 for want of the body.
    status = std::atoi(buf.c_str() + 9);
    // The match must lie before the end of the head, so the same words in a body are not taken for
    // the header. An answer without it counts as having no body. With head at 80 and a length of
    // 25, the answer ends at 80 + 4 + 25 = 109.
    const size_t cl = buf.find("Content-Length: ");
    const size_t length = cl != std::string::npos && cl < head ? std::strtoul(buf.c_str() + cl + 16, nullptr, 10) : 0;
    return buf.size() >= head + 4 + length ? head + 4 + length : 0;
}

// One blocking exchange on a fresh connection: the status and body, or status 0.
inline std::pair<int, std::string> Exchange(int port, const std::string& request) {
    const int fd = Dial(port);
    if (fd < 0) return {0, {}};
    std::pair<int, std::string> out{0, {}};
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        std::string buf;
        char chunk[4096];
        pollfd p{fd, POLLIN, 0};
        // The 5 seconds apply to each wait for more bytes, not to the whole exchange. A timeout, a
        // close or an error before the answer is complete leaves status 0.
        while (poll(&p, 1, 5000) == 1) {
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            buf.append(chunk, static_cast<size_t>(n));
            int status = 0;
            if (const size_t end = AnswerEnd(buf, status)) {
                out = {status, buf.substr(buf.find("\r\n\r\n") + 4, end - buf.find("\r\n\r\n") - 4)};
                break;
            }
        }
    }
    close(fd);
    return out;
}

// A plain text search, not a JSON parser: it finds string values written without a space after the
// colon and stops at the next quote. From {"id":"p7"} the name id gives p7; a missing name gives
// an empty string.
inline std::string Field(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":\"";
    const size_t at = json.find(key);
    if (at == std::string::npos) return {};
    const size_t end = json.find('"', at + key.size());
    return json.substr(at + key.size(), end - at - key.size());
}

}  // namespace board_load

// The request that reports a.
inline std::string ReportRequest(const std::string& board, const LoadPlayer& p, const LoadAcked& a) {
    // The report keeps the id it was given, so a refused one can be sent again under its first id.
    // Nothing is escaped, so ids must be plain text.
    const std::string body = "{\"reportId\":\"" + a.reportId + "\",\"score\":" + std::to_string(a.score) + "}";
    return "POST /v1/boards/" + board + "/reports HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer " + p.token +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Registers n players over the instances, several at a time; a failed one has an empty id.
inline std::vector<LoadPlayer> RegisterPlayers(const std::vector<int>& ports, int n, int parallel) {
    // Sized before the threads start, so each can write its own slots without a lock and a
    // player's index stays the number it was registered under.
    std::vector<LoadPlayer> players(static_cast<size_t>(n));
    std::atomic<int> next{0};
    std::vector<std::thread> ts;
    for (int t = 0; t < std::min(parallel, 16); ++t) {
        ts.emplace_back([&] {
            // The shared counter hands each number to one thread. Each thread ends when it draws a
            // number of n or more.
            for (int i; (i = next++) < n;) {
                const std::string body = "{\"name\": \"Rider " + std::to_string(i) + "\"}";
                const auto [status, answer] = board_load::Exchange(
                    ports[static_cast<size_t>(i) % ports.size()],
                    "POST /v1/players HTTP/1.1\r\nHost: b\r\nContent-Type: application/json\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                if (status == 201) players[static_cast<size_t>(i)] = {board_load::Field(answer, "id"), board_load::Field(answer, "token")};
            }
        });
    }
    for (auto& t : ts) t.join();
    return players;
}

class LoadClient {
public:
    // A connection whose request was refused waits refusalPause before its next one, as a game's
    // outbox does.
    LoadClient(std::vector<int> ports, std::string board, const std::vector<LoadPlayer>& players, int connections,
               int threads = 2, std::chrono::milliseconds refusalPause = std::chrono::milliseconds(20))
        : ports_(std::move(ports)), board_(std::move(board)), players_(players), connections_(connections),
          threads_(threads), refusalPause_(refusalPause) {}

    // Runs the load for duration; halfway (if any) is called on this thread at half time.
    LoadFigures Run(std::chrono::milliseconds duration, const std::function<void()>& halfway = {}) {
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + duration;
        // Raised before the threads start, as they read it for their report ids and random seeds.
        // A second Run on the same client thus never reuses an id from the first.
        ++run_;
        std::vector<LoadFigures> figures(static_cast<size_t>(threads_));
        std::vector<std::thread> ts;
        for (int t = 0; t < threads_; ++t) {
            ts.emplace_back([&, t] { Drive(t, end, figures[static_cast<size_t>(t)]); });
        }
        // The load keeps running while this works, so it can stop or restart a service under
        // traffic. If it takes longer than the second half, the threads finish and wait to be
        // joined.
        if (halfway) {
            std::this_thread::sleep_until(start + duration / 2);
            halfway();
        }
        for (auto& t : ts) t.join();
        LoadFigures all;
        for (auto& f : figures) all.Merge(f);
        return all;
    }

private:
    struct Conn {
        int fd = -1;
        int port = 0;
        std::string in;
        bool report = false;
        // An empty reportId means that no report is awaiting its answer; fail and the final sweep
        // rely on this.
        LoadAcked pending{};
        std::chrono::steady_clock::time_point sent{};
        std::chrono::steady_clock::time_point resumeAt{};  // after a refusal
        long seq = 0;
    };

    void Drive(int thread, std::chrono::steady_clock::time_point end, LoadFigures& f) {
        using namespace std::chrono;
        const int ep = epoll_create1(EPOLL_CLOEXEC);
        std::vector<Conn> conns;
        // Deals the connections out in turn: with 5 connections and 2 threads, thread 0 drives 0,
        // 2 and 4, and thread 1 drives 1 and 3.
        for (int c = thread; c < connections_; c += threads_) {
            Conn k;
            k.port = ports_[static_cast<size_t>(c) % ports_.size()];
            // Spaces the connections' sequences apart so their report ids differ, as long as none
            // makes more than 1000003 requests in a run. The factor is odd, so even connections
            // begin with a report and odd ones with a page, which mixes the load from the start.
            k.seq = c * 1000003L;
            conns.push_back(k);
        }
        std::mt19937 rng(static_cast<unsigned>(thread * 7919 + run_));
        // Needs at least one player, or the upper bound would fall below the lower one.
        std::uniform_int_distribution<int> pick(0, static_cast<int>(players_.size()) - 1);
        std::uniform_int_distribution<int> score(0, 1000000);
        auto fail = [&](Conn& k, const std::string& why) {
            f.errors[why]++;
            if (k.report && !k.pending.reportId.empty()) f.refused.push_back(k.pending);
            // Cleared once recorded, so the sweep at the end does not list the same report again.
            k.pending.reportId.clear();
            const auto now = steady_clock::now();
            if (f.firstError == steady_clock::time_point{}) f.firstError = now;
            f.lastError = now;
        };
        auto issue = [&](Conn& k) {
            if (k.fd < 0) {
                k.fd = board_load::Dial(k.port);
                if (k.fd < 0) {
                    k.report = false;
                    return fail(k, "cannot connect");
                }
                epoll_event ev{};
                ev.events = EPOLLIN;
                // Epoll hands this pointer back with each event, so conns must not grow or move
                // once the first request is issued.
                ev.data.ptr = &k;
                epoll_ctl(ep, EPOLL_CTL_ADD, k.fd, &ev);
            }
            const LoadPlayer& p = players_[static_cast<size_t>(pick(rng))];
            k.report = (k.seq & 1) == 0;
            k.pending.reportId.clear();
            std::string req;
            if (k.report) {
                // The index is recovered from the player's place in the vector. In run 1, sequence
                // 2000006 gives the id "r1x2000006".
                k.pending = {static_cast<int>(&p - players_.data()), "r" + std::to_string(run_) + "x" + std::to_string(k.seq),
                             score(rng)};
                const std::string body = "{\"reportId\":\"" + k.pending.reportId + "\",\"score\":" +
                                         std::to_string(k.pending.score) + "}";
                req = "POST /v1/boards/" + board_ + "/reports HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer " + p.token +
                      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
            } else {
                req = "GET /v1/boards/" + board_ + "/page?count=10 HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer " + p.token +
                      "\r\n\r\n";
            }
            // Advanced before the send, so a request that fails still uses up its id and the
            // connection goes on alternating.
            ++k.seq;
            k.sent = steady_clock::now();
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // would end the whole test process.
            if (send(k.fd, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) {
                fail(k, "no answer");
                epoll_ctl(ep, EPOLL_CTL_DEL, k.fd, nullptr);
                close(k.fd);
                k.fd = -1;
            }
        };
        auto reissue = [&](Conn& k) {
            while (steady_clock::now() < end) {
                issue(k);
                // issue leaves the descriptor at -1 on every failure, so an open one means that
                // the request went out.
                if (k.fd >= 0) return;
                std::this_thread::sleep_for(milliseconds(5));
            }
        };
        // From here a connection has at most one request under way and sends the next after the
        // answer, so slower answers also lower the request rate.
        for (Conn& k : conns) reissue(k);
        std::vector<epoll_event> events(256);
        std::vector<Conn*> waiting;
        char buf[16384];
        while (steady_clock::now() < end) {
            // Wakes at least every 50 ms to notice the end of the run, or every 2 ms while refused
            // connections are waiting, so that their pauses end close to time.
            const int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), waiting.empty() ? 50 : 2);
            const auto now = steady_clock::now();
            for (size_t w = 0; w < waiting.size();) {
                if (waiting[w]->resumeAt <= now) {
                    reissue(*waiting[w]);
                    // The last entry fills the gap and w stays put, so the moved entry is examined
                    // in this pass too.
                    waiting[w] = waiting.back();
                    waiting.pop_back();
                } else {
                    ++w;
                }
            }
            for (int i = 0; i < n; ++i) {
                Conn& k = *static_cast<Conn*>(events[static_cast<size_t>(i)].data.ptr);
                const ssize_t got = recv(k.fd, buf, sizeof buf, 0);
                if (got <= 0) {
                    if (got < 0 && errno == EAGAIN) continue;
                    fail(k, "no answer");
                    epoll_ctl(ep, EPOLL_CTL_DEL, k.fd, nullptr);
                    close(k.fd);
                    k.fd = -1;
                    // Half an answer from the lost connection must not be read as the start of the
                    // next one's.
                    k.in.clear();
                    k.resumeAt = steady_clock::now() + refusalPause_;
                    waiting.push_back(&k);
                    continue;
                }
                k.in.append(buf, static_cast<size_t>(got));
                int status = 0;
                const size_t used = board_load::AnswerEnd(k.in, status);
                // The rest arrives with a later event; the bytes so far stay in k.in.
                if (!used) continue;
                k.in.erase(0, used);
                const double ms = duration<double, std::milli>(steady_clock::now() - k.sent).count();
                if (status == 200) {
                    (k.report ? f.reportMs : f.pageMs).push_back(ms);
                    if (k.report) f.acked.push_back(k.pending);
                    k.pending.reportId.clear();
                } else {
                    fail(k, std::to_string(status));
                    // With a pause of zero the connection skips the waiting list and asks again at
                    // once below.
                    if (refusalPause_.count() > 0) {
                        k.resumeAt = steady_clock::now() + refusalPause_;
                        waiting.push_back(&k);
                        continue;
                    }
                }
                if (steady_clock::now() < end) reissue(k);
            }
        }
        for (Conn& k : conns) {
            if (k.report && !k.pending.reportId.empty()) f.refused.push_back(k.pending);  // still unanswered
            if (k.fd >= 0) close(k.fd);
        }
        close(ep);
    }

    std::vector<int> ports_;
    std::string board_;
    // Held by reference: the vector must outlive the client and stay unchanged while Run is
    // active.
    const std::vector<LoadPlayer>& players_;
    int connections_;
    int threads_;
    std::chrono::milliseconds refusalPause_;
    int run_ = 0;
};

// Keep-alive connections that made one request (GET /v1/health) and then stay open without
// another, as games between two reports do.
class IdleConnections {
public:
    IdleConnections(const std::vector<int>& ports, int n) {
        const std::string health = "GET /v1/health HTTP/1.1\r\nHost: b\r\n\r\n";
        for (int i = 0; i < n; ++i) {
            const int fd = board_load::Dial(ports[static_cast<size_t>(i) % ports.size()]);
            if (fd < 0) continue;
            std::string buf;
            char chunk[1024];
            int status = 0;
            pollfd p{fd, POLLIN, 0};
            if (send(fd, health.data(), health.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(health.size())) {
                while (!board_load::AnswerEnd(buf, status) && poll(&p, 1, 2000) == 1) {
                    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
                    if (got <= 0) break;
                    buf.append(chunk, static_cast<size_t>(got));
                }
            }
            // Only connections that were answered with 200 are kept, so open() can be less than
            // the n asked for.
            if (status == 200) fds_.push_back(fd);
            else close(fd);
        }
    }
    ~IdleConnections() { Close(); }
    int open() const { return static_cast<int>(fds_.size()); }
    // Those the service has neither closed nor answered.
    int stillOpen() const {
        int n = 0;
        for (int fd : fds_) {
            char c;
            const ssize_t got = recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK);
            // An open, silent connection has nothing to read and gives EAGAIN. A result of 0 means
            // the service closed it, and a byte means it sent something; MSG_PEEK leaves that byte
            // unread, so the count can be repeated.
            n += got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 1 : 0;
        }
        return n;
    }
    void Close() {
        for (int fd : fds_) close(fd);
        // Emptying the list lets the destructor run after an explicit Close without closing the
        // descriptors twice.
        fds_.clear();
    }

private:
    std::vector<int> fds_;
};

struct CheckResult {
    long missing = 0;    // acknowledged reports without their record
    long lowerBest = 0;  // players whose all-time best is below a score acknowledged to them
};

// Every acknowledged report is in the Redis at address.
// boardInKey: report records are cr:report:<player>:<board>:<id> (false: cr:report:<player>:<id>,
// as before the board was part of the key).
inline CheckResult CheckAcknowledged(const std::string& address, const std::string& board,
                                     const std::vector<LoadPlayer>& players, const std::vector<LoadAcked>& acked,
                                     bool boardInKey = true) {
    CheckResult out;
    RedisPool pool(address, "");
    auto conn = pool.Take();
    std::map<int, int64_t> best;
    // Acknowledged scores of 300, 900 and 500 for one player leave 900 as the least the
    // leaderboard must show.
    for (const LoadAcked& a : acked) best[a.player] = std::max(best[a.player], a.score);
    const size_t batch = 1000;
    // One round trip per 1000 reports: 2500 of them go out as 1000, 1000 and 500.
    for (size_t i = 0; i < acked.size(); i += batch) {
        std::vector<std::vector<std::string>> cmds;
        for (size_t k = i; k < std::min(acked.size(), i + batch); ++k) {
            cmds.push_back({"EXISTS", "cr:report:" + players[static_cast<size_t>(acked[k].player)].id + ":" +
                                          (boardInKey ? board + ":" : std::string()) + acked[k].reportId});
        }
        for (const RedisReply& r : conn.Pipeline(cmds)) out.missing += r.integer() == 1 ? 0 : 1;
    }
    for (auto& [p, score] : best) {
        RedisReply r = conn.Command({"ZSCORE", "cr:lb:" + board + ":all", players[static_cast<size_t>(p)].id});
        // A higher stored score is fine, as a report whose answer was lost may still have counted.
        // A player absent from the leaderboard is counted as lower.
        if (r.isNil() || std::strtoll(r.text().c_str(), nullptr, 10) < score) ++out.lowerBest;
    }
    return out;
}
