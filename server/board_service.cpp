#include "board_service.h"

#include <event2/thread.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "board_handlers.h"
#include "primary_locator.h"
#include "redis_pool.h"
#include "service_loop.h"

namespace {

std::unique_ptr<PrimaryLocator> Locator(const BoardServiceOptions& o, std::function<void(std::string_view)> log) {
    std::string why;
    if (!o.sentinels.empty()) {
        auto list = RedisAddress::ParseList(o.sentinels, why);
        if (!list) throw std::invalid_argument("--sentinel " + why);
        if (o.master.empty()) throw std::invalid_argument("--sentinel wants --master NAME");
        return std::make_unique<PrimaryLocator>(*list, o.master, o.replicaWaitMs != 0, o.redisPassword, std::move(log));
    }
    auto a = RedisAddress::Parse(o.redisAddress, why);
    if (!a) throw std::invalid_argument("--redis " + why);
    return std::make_unique<PrimaryLocator>(*a, o.replicaWaitMs > 0, o.redisPassword);
}

// A listening socket of its own for each loop, all on one port: the kernel spreads new
// connections over them.
int ListenOn(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return -1;
    int fd = -1;
    for (addrinfo* ai = found; ai && fd < 0; ai = ai->ai_next) {
        fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
        if (bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || listen(fd, 4096) != 0) {
            const int e = errno;
            close(fd);
            fd = -1;
            errno = e;
        }
    }
    freeaddrinfo(found);
    return fd;
}

int PortOf(int fd) {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return -1;
    if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    return ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
}

}  // namespace

BoardService::BoardService(BoardServiceOptions options)
    : options_(std::move(options)),
      store_(options_.reportsPerMinute, options_.registrationsPerMinute, options_.clock) {
    static std::once_flag threads;
    std::call_once(threads, [] { evthread_use_pthreads(); });
    primary_ = Locator(options_, [this](std::string_view line) { handlers_->Log(line); });
    handlers_ = std::make_unique<BoardHandlers>(options_, store_, *primary_);
}

BoardService::~BoardService() {
    Stop();
    loops_.clear();
    for (int fd : sockets_) close(fd);
}

bool BoardService::Ping(std::string& why) {
    if (!primary_->Refresh()) {
        why = "no sentinel names a primary for " + primary_->describe();
        return false;
    }
    const auto where = primary_->Primary();
    if (!where) {
        why = "no Redis primary is known";
        return false;
    }
    try {
        RedisPool pool(*where, options_.redisPassword);
        RedisReply pong = pool.Take().Command({"PING"});
        if (pong.isError()) {
            why = "Redis at " + where->text() + " answered PING with: " + pong.text();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
}

int BoardService::Bind(const std::string& host, int port) {
    const int loops = std::max(1, options_.loops);
    for (int i = 0; i < loops; ++i) {
        const int fd = ListenOn(host, port);
        if (fd < 0) return -1;
        if (port == 0) port = PortOf(fd);
        sockets_.push_back(fd);
        loops_.push_back(std::make_unique<ServiceLoop>(fd, options_, *handlers_, *primary_, live_));
    }
    return port;
}

void BoardService::Serve() {
    if (loops_.empty()) return;
    for (size_t i = 1; i < loops_.size(); ++i) loops_[i]->Start();
    if (!stopping_) loops_[0]->Run();
    for (auto& loop : loops_) loop->Stop();
    for (auto& loop : loops_) loop->Join();
}

void BoardService::Stop() {
    stopping_ = true;
    for (auto& loop : loops_) loop->Stop();
}
