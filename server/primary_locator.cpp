/*
 * Keeps the current primary's address, a generation number and a replica count up to date for
 * other threads to read. The watcher thread runs Watch, which calls Refresh on every pass; Refresh
 * asks the sentinels, publishes a changed address and then counts replicas if wanted. The address,
 * the wake-up flags and the writes to the generation are guarded by mutex_, while network calls
 * are made without it, so a slow server does not hold up readers.
 */
#include "primary_locator.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <cstdlib>

namespace {

// Splits the time because tv_usec holds only the part below a second: 1300 ms becomes 1 s and
// 300000 us.
timeval Millis(long ms) {
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

}  // namespace

PrimaryLocator::PrimaryLocator(RedisAddress fixed, bool watchReplicas, std::string password)
    : watchReplicas_(watchReplicas), password_(std::move(password)), primary_(std::move(fixed)) {
    // A fixed address needs the thread only for counting replicas; without that none is started,
    // and the destructor finds nothing to join.
    if (watchReplicas_) watcher_ = std::thread([this] { Watch(); });
}

PrimaryLocator::PrimaryLocator(std::vector<RedisAddress> sentinels, std::string master, bool watchReplicas,
                               std::string password, Log log)
    : sentinels_(std::move(sentinels)),
      master_(std::move(master)),
      watchReplicas_(watchReplicas),
      password_(std::move(password)),
      log_(std::move(log)) {
    watcher_ = std::thread([this] { Watch(); });
}

PrimaryLocator::~PrimaryLocator() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that the watcher cannot miss it between testing its condition and
        // going to sleep. A pass already under way is finished first, so the join may wait for its
        // network timeouts.
        stop_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

std::optional<RedisAddress> PrimaryLocator::Primary(uint64_t* generation) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Read under the same lock as the address, so the two belong together; the mutex already gives
    // the ordering, hence the relaxed load.
    if (generation) *generation = generation_.load(std::memory_order_relaxed);
    return primary_;
}

void PrimaryLocator::Suspect() {
    // With a fixed address there is nobody to ask for another one.
    if (sentinels_.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        suspect_ = true;
    }
    wake_.notify_all();
}

std::string PrimaryLocator::describe() const {
    if (sentinels_.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        return primary_ ? primary_->text() : std::string("?");
    }
    // The sentinel list and the master name do not change after construction, so they are read
    // without the lock.
    std::string s = "master '" + master_ + "' of the sentinels at ";
    for (size_t i = 0; i < sentinels_.size(); ++i) s += (i ? "," : "") + sentinels_[i].text();
    return s;
}

// Tries the sentinels in their configured order and takes the first usable address. One that is
// down, does not know the master or answers in another form is passed over, at the cost of its
// short timeouts.
std::optional<RedisAddress> PrimaryLocator::AskSentinels() const {
    for (const RedisAddress& s : sentinels_) {
        redisContext* c = redisConnectWithTimeout(s.host.c_str(), s.port, Millis(200));
        if (!c) continue;
        std::optional<RedisAddress> found;
        if (!c->err) {
            redisSetTimeout(c, Millis(300));
            auto* r = static_cast<redisReply*>(redisCommand(c, "SENTINEL get-master-addr-by-name %s", master_.c_str()));
            if (r && r->type == REDIS_REPLY_ARRAY && r->elements == 2 && r->element[0]->type == REDIS_REPLY_STRING &&
                r->element[1]->type == REDIS_REPLY_STRING) {
                std::string why;
                std::string host(r->element[0]->str, r->element[0]->len);
                // An IPv6 address has colons of its own, so it is bracketed before the port is
                // added: "::1" and "6379" become "[::1]:6379", which Parse takes apart again.
                if (host.find(':') != std::string::npos) host = "[" + host + "]";
                found = RedisAddress::Parse(host + ":" + std::string(r->element[1]->str, r->element[1]->len), why);
            }
            if (r) freeReplyObject(r);
        }
        redisFree(c);
        if (found) return found;
    }
    return std::nullopt;
}

bool PrimaryLocator::Refresh() {
    if (!sentinels_.empty()) {
        auto found = AskSentinels();
        std::lock_guard<std::mutex> lock(mutex_);
        // No sentinel answering is no news: the primary last named may well still be there.
        if (found && found != primary_) {
            // Called with mutex_ held, so the log function must not call back into methods here
            // that take the lock.
            if (log_) log_("primary: " + found->text() + " (named by the sentinels)");
            primary_ = found;
            // Raised in the same locked section as the new address; a loop that sees the new
            // number and then calls Primary gets this address or a later one.
            generation_.fetch_add(1, std::memory_order_release);
        }
    }
    // Must run without the lock, since CountReplicas calls Primary, which takes the same
    // non-recursive mutex.
    if (watchReplicas_) CountReplicas();
    std::lock_guard<std::mutex> lock(mutex_);
    return primary_.has_value();
}

void PrimaryLocator::CountReplicas() {
    const auto where = Primary();
    if (!where) return;
    redisContext* c = where->isUnix() ? redisConnectUnixWithTimeout(where->unixPath.c_str(), Millis(200))
                                      : redisConnectWithTimeout(where->host.c_str(), where->port, Millis(200));
    if (!c) return;
    if (!c->err) {
        redisSetTimeout(c, Millis(300));
        bool ok = true;
        if (!password_.empty()) {
            // %b passes the password with its length, so spaces or zero bytes in it stay part of
            // one argument.
            auto* a = static_cast<redisReply*>(redisCommand(c, "AUTH %b", password_.data(), password_.size()));
            ok = a && a->type != REDIS_REPLY_ERROR;
            if (a) freeReplyObject(a);
        }
        auto* r = ok ? static_cast<redisReply*>(redisCommand(c, "INFO replication")) : nullptr;
        if (r && r->type == REDIS_REPLY_STRING) {
            const std::string info(r->str, r->len);
            const auto at = info.find("connected_slaves:");
            // 17 is the length of "connected_slaves:"; atoi reads the digits after it and stops at
            // the line end, so "connected_slaves:2" gives 2. When any step fails, the previous
            // count stays.
            if (at != std::string::npos) replicas_ = std::atoi(info.c_str() + at + 17);
        }
        if (r) freeReplyObject(r);
    }
    redisFree(c);
}

void PrimaryLocator::Watch() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_ || suspect_; });
            if (stop_) return;
            // Cleared before the refresh, not after: a Suspect that arrives while Refresh runs
            // sets it again and causes another pass without the 100 ms wait.
            suspect_ = false;
        }
        Refresh();
    }
}
