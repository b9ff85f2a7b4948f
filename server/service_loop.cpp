/*
 * Serves HTTP on one libevent loop, moving each connection between Idle, Reading, Busy and
 * Closing. Read gathers bytes in the connection's input, Parse hands one whole request at a time
 * to the handlers, and the reply goes out through Answer and Flush. A connection has a single
 * timer, and its state decides what an expiry means. Connection state has no lock and belongs to
 * the thread that runs the loop; the live count is an atomic owned by the caller.
 */
#include "service_loop.h"

#include <arpa/inet.h>
#include <event2/event.h>
#include <event2/listener.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>

#include "redis_link.h"

namespace {

// What a client may have sent ahead of the answer it waits for (pipelined requests).
constexpr size_t kMaxPendingInput = 64 * 1024;

// Seconds and remainder are split because tv_usec has to stay below a million: 1500 ms becomes 1 s
// and 500000 us.
timeval Tv(std::chrono::milliseconds ms) {
    timeval tv{};
    tv.tv_sec = static_cast<long>(ms.count() / 1000);
    tv.tv_usec = static_cast<long>((ms.count() % 1000) * 1000);
    return tv;
}

HttpResponse Refusal(int status, const std::string& message) {
    return {status, nlohmann::json{{"error", message}}.dump(), 0};
}

// Gives the address without its port; a family other than IPv4 and IPv6 gives an empty string.
std::string PeerText(const sockaddr* addr) {
    char buf[INET6_ADDRSTRLEN] = {};
    if (addr->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, buf, sizeof buf);
    } else if (addr->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, buf, sizeof buf);
    }
    return buf;
}

}  // namespace

ServiceLoop::ServiceLoop(int listenFd, const BoardServiceOptions& options, const BoardHandlers& handlers,
                         PrimaryLocator& primary, std::atomic<int>& live)
    : options_(options), handlers_(handlers), live_(live), parser_(BoardService::kMaxBody) {
    base_ = event_base_new();
    if (!base_) throw std::runtime_error("cannot make an event loop");
    // With backlog 0 the socket must already be listening. With no flags, libevent makes accepted
    // sockets non-blocking, which the loops in Read and Flush depend on, and leaves listenFd open
    // when the listener is freed.
    listener_ = evconnlistener_new(base_, OnAccept, this, 0, 0, listenFd);
    if (!listener_) throw std::runtime_error("cannot listen on the socket");
    redis_ = std::make_unique<RedisLink>(base_, primary, options.redisPassword);
    const timeval idle = Tv(options.idleTimeout), deadline = Tv(options.requestDeadline);
    idle_ = event_base_init_common_timeout(base_, &idle);
    deadline_ = event_base_init_common_timeout(base_, &deadline);
    const timeval answer = Tv(options.answerDeadline);
    answer_ = event_base_init_common_timeout(base_, &answer);
}

ServiceLoop::~ServiceLoop() {
    // Join only waits and does not end the loop, so Stop() has to be called before destruction.
    Join();
    // Close erases from connections_, so the walk needs a copy; the copy also keeps each
    // connection alive until its Close returns.
    auto all = connections_;
    for (auto& [raw, c] : all) Close(c);
    // The link was built on base_, so it goes before the base is freed.
    redis_.reset();
    evconnlistener_free(listener_);
    event_base_free(base_);
}

void ServiceLoop::Start() {
    thread_ = std::thread([this] { Run(); });
}

void ServiceLoop::Run() { event_base_dispatch(base_); }

void ServiceLoop::Stop() { event_base_loopexit(base_, nullptr); }

void ServiceLoop::Join() {
    if (thread_.joinable()) thread_.join();
}

// Turns the raw pointer of an event callback into a shared owner, so the connection outlives a
// Close made further down the same call.
ServiceLoop::Connection ServiceLoop::Find(HttpConnection* raw) {
    auto it = connections_.find(raw);
    return it == connections_.end() ? nullptr : it->second;
}

void ServiceLoop::OnAccept(evconnlistener*, int fd, sockaddr* addr, int, void* arg) {
    static_cast<ServiceLoop*>(arg)->Accept(fd, addr);
}

void ServiceLoop::Accept(int fd, sockaddr* addr) {
    // The place is taken first and given back on refusal, so a check and a later add cannot race.
    // With a limit of 100, the caller that gets 99 is admitted and the one that gets 100 is
    // refused.
    if (live_.fetch_add(1) >= options_.maxConnections) {
        live_.fetch_sub(1);
        // Refused at once: a short answer the client can read, then the socket closes.
        static const std::string busy =
            Refusal(503, "the leaderboard has too many connections; try again later").Wire(true);
        [[maybe_unused]] const ssize_t n = send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        close(fd);
        return;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto c = std::make_shared<HttpConnection>();
    c->loop = this;
    c->fd = fd;
    c->peer = PeerText(addr);
    c->readable = event_new(base_, fd, EV_READ | EV_PERSIST, OnReadable, c.get());
    // Created but not added: a socket is writable nearly all the time, so Flush adds this event
    // only when a send would block.
    c->writable = event_new(base_, fd, EV_WRITE | EV_PERSIST, OnWritable, c.get());
    c->timer = evtimer_new(base_, OnTimer, c.get());
    event_add(c->readable, nullptr);
    connections_.emplace(c.get(), c);
    // A new connection has the request deadline for its first request, counted from now: one that
    // stays silent is closed as soon as a slow one. Only a client that has been answered may wait
    // idle between requests.
    ArmDeadline(c);
}

void ServiceLoop::ArmIdle(const Connection& c) { evtimer_add(c->timer, idle_); }
void ServiceLoop::ArmDeadline(const Connection& c) { evtimer_add(c->timer, deadline_); }

void ServiceLoop::OnReadable(int, short, void* arg) {
    auto* raw = static_cast<HttpConnection*>(arg);
    ServiceLoop* loop = raw->loop;
    if (auto c = loop->Find(raw)) loop->Read(c);
}

void ServiceLoop::OnWritable(int, short, void* arg) {
    auto* raw = static_cast<HttpConnection*>(arg);
    ServiceLoop* loop = raw->loop;
    if (auto c = loop->Find(raw)) loop->Flush(c);
}

void ServiceLoop::OnTimer(int, short, void* arg) {
    auto* raw = static_cast<HttpConnection*>(arg);
    ServiceLoop* loop = raw->loop;
    auto c = loop->Find(raw);
    if (!c) return;
    if (c->state == HttpConnection::State::Reading) {
        if (loop->options_.verbose) loop->handlers_.Log("408 from " + c->peer + ": the request was not whole in time");
        c->closeAfterAnswer = true;
        loop->Answer(c, Refusal(408, "the request did not arrive in time"));
    } else if (c->state == HttpConnection::State::Busy) {
        loop->handlers_.LogUnavailable("503 from " + c->peer + ": Redis did not answer in time");
        // A late answer from Redis finds another serial and is dropped.
        ++c->serial;
        loop->Answer(c, Refusal(503, "the leaderboard's store did not answer in time; try again later"));
        // Requests already in the input raise no new read event, so they have to be parsed from
        // here.
        if (c->state == HttpConnection::State::Reading) loop->Parse(c);
    } else {
        loop->Close(c);  // idle, or done with a closing answer
    }
}

void ServiceLoop::Read(const Connection& c) {
    char buf[16 * 1024];
    for (;;) {
        const ssize_t n = recv(c->fd, buf, sizeof buf, 0);
        if (n == 0) return Close(c);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            if (errno == EINTR) continue;
            return Close(c);
        }
        if (c->state == HttpConnection::State::Closing) continue;  // the answer is out; discard
        c->input.append(buf, static_cast<size_t>(n));
        if (c->input.size() >= kMaxPendingInput) break;
        // A short read has probably emptied the socket. If not, the persistent read event fires
        // again.
        if (static_cast<size_t>(n) < sizeof buf) break;
    }
    if (c->state == HttpConnection::State::Closing) return;
    if (c->state == HttpConnection::State::Idle && !c->input.empty()) {
        // The request's deadline runs from its first byte (the first request's from the accept),
        // whatever pace the rest comes at.
        c->state = HttpConnection::State::Reading;
        // Serial is above 0 once a request has been handed over; before that the timer set in
        // Accept keeps running.
        if (c->serial > 0) ArmDeadline(c);
    }
    if (c->state == HttpConnection::State::Busy) {
        // The handler still works on the last request, so a client that sends on is held back by
        // the socket's own buffers. Answer turns reading on again.
        if (c->input.size() >= kMaxPendingInput) {
            event_del(c->readable);
            c->readPaused = true;
        }
        return;
    }
    Parse(c);
}

// Takes requests from the input until one is incomplete, refused or still being handled. A handler
// may reply before Handle returns: Answer then sets Reading again if input is left, and this loop
// goes on. The parsing flag keeps the reply callback from calling Parse inside itself; a later
// reply finds the flag clear and resumes parsing.
void ServiceLoop::Parse(const Connection& c) {
    c->parsing = true;
    while (c->fd >= 0 && c->state == HttpConnection::State::Reading) {
        HttpParse p = parser_.Parse(c->input);
        if (p.kind == HttpParse::Kind::NeedMore) {
            if (p.wantsContinue && !c->sentContinue) {
                c->sentContinue = true;
                c->output += "HTTP/1.1 100 Continue\r\n\r\n";
                Flush(c);
            }
            break;
        }
        if (p.kind == HttpParse::Kind::Refused) {
            if (options_.verbose) handlers_.Log(std::to_string(p.status) + " from " + c->peer + ": " + p.message);
            c->closeAfterAnswer = true;
            Answer(c, Refusal(p.status, p.message));
            break;
        }
        c->input.erase(0, p.consumed);
        c->state = HttpConnection::State::Busy;
        c->closeAfterAnswer = !p.request.keepAlive;
        // Redis has this long to answer; a primary that hangs costs the client a 503, not a wait.
        evtimer_add(c->timer, answer_);
        // The serial ties a reply to its request. If request 7 times out, OnTimer makes the serial
        // 8, and a reply carrying 7 is dropped even if the connection is busy with request 9 by
        // then. The weak pointer lets a closed connection be freed while its reply is pending.
        const uint64_t serial = ++c->serial;
        std::weak_ptr<HttpConnection> weak = c;
        handlers_.Handle(p.request, c->peer, *redis_, [this, weak, serial](HttpResponse r) {
            auto conn = weak.lock();
            if (!conn || conn->fd < 0 || conn->serial != serial || conn->state != HttpConnection::State::Busy) return;
            Answer(conn, r);
            if (!conn->parsing && conn->state == HttpConnection::State::Reading) Parse(conn);
        });
    }
    c->parsing = false;
}

// Queues the reply and picks the next state: Closing if the connection is to end, Reading if input
// is waiting, otherwise Idle. State and timer are set before Flush, because Flush acts on Closing
// and may close the connection.
void ServiceLoop::Answer(const Connection& c, const HttpResponse& r) {
    if (c->fd < 0 || c->state == HttpConnection::State::Closing) return;
    c->output += r.Wire(c->closeAfterAnswer);
    c->sentContinue = false;
    if (c->closeAfterAnswer) {
        c->state = HttpConnection::State::Closing;
        evtimer_del(c->timer);
    } else if (!c->input.empty()) {
        c->state = HttpConnection::State::Reading;
        ArmDeadline(c);
    } else {
        c->state = HttpConnection::State::Idle;
        // Buffers grown for a large request are not kept for an idle connection.
        if (c->input.capacity() > 1024) std::string().swap(c->input);
        ArmIdle(c);
    }
    if (c->readPaused) {
        c->readPaused = false;
        event_add(c->readable, nullptr);
    }
    Flush(c);
}

// Sends from the written offset, so a partial send resumes where it stopped: after 300 of 1000
// bytes, the next call starts at byte 300. Callers must expect the connection to be closed on
// return, since a send error ends it.
void ServiceLoop::Flush(const Connection& c) {
    while (c->fd >= 0 && c->written < c->output.size()) {
        const ssize_t n = send(c->fd, c->output.data() + c->written, c->output.size() - c->written, MSG_NOSIGNAL);
        if (n > 0) {
            c->written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            event_add(c->writable, nullptr);
            return;
        }
        return Close(c);
    }
    if (c->fd < 0) return;
    // The event is persistent and would keep firing on a writable socket with nothing to send.
    event_del(c->writable);
    if (c->output.capacity() > 1024) std::string().swap(c->output);
    else c->output.clear();
    c->written = 0;
    if (c->state == HttpConnection::State::Closing) {
        // Half-close and drain what the client still sends, so the answer is not lost to a reset;
        // the deadline ends the wait.
        shutdown(c->fd, SHUT_WR);
        c->input.clear();
        ArmDeadline(c);
    }
}

// May be called twice; fd -1 marks a closed connection. Events are freed before the descriptor is
// closed, so libevent never watches a number the system may reuse. The erase drops the map's
// reference, so the caller must hold its own.
void ServiceLoop::Close(const Connection& c) {
    if (c->fd < 0) return;
    event_free(c->readable);
    event_free(c->writable);
    event_free(c->timer);
    c->readable = c->writable = c->timer = nullptr;
    close(c->fd);
    c->fd = -1;
    live_.fetch_sub(1);
    connections_.erase(c.get());
}
