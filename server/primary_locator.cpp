#include "primary_locator.h"

#include <hiredis/hiredis.h>

#include <chrono>

namespace {

timeval Millis(long ms) {
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

}  // namespace

PrimaryLocator::PrimaryLocator(RedisAddress fixed) : primary_(std::move(fixed)) {}

PrimaryLocator::PrimaryLocator(std::vector<RedisAddress> sentinels, std::string master, Log log)
    : sentinels_(std::move(sentinels)), master_(std::move(master)), log_(std::move(log)) {
    watcher_ = std::thread([this] { Watch(); });
}

PrimaryLocator::~PrimaryLocator() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

std::optional<RedisAddress> PrimaryLocator::Primary(uint64_t* generation) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation) *generation = generation_;
    return primary_;
}

void PrimaryLocator::Suspect() {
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
    std::string s = "master '" + master_ + "' of the sentinels at ";
    for (size_t i = 0; i < sentinels_.size(); ++i) s += (i ? "," : "") + sentinels_[i].text();
    return s;
}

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
    if (sentinels_.empty()) return primary_.has_value();
    auto found = AskSentinels();
    std::lock_guard<std::mutex> lock(mutex_);
    // No sentinel answering is no news: the primary last named may well still be there.
    if (found && found != primary_) {
        if (log_) log_("primary: " + found->text() + " (named by the sentinels)");
        primary_ = found;
        ++generation_;
    }
    return primary_.has_value();
}

void PrimaryLocator::Watch() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_ || suspect_; });
            if (stop_) return;
            suspect_ = false;
        }
        Refresh();
    }
}
