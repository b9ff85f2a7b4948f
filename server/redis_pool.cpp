/*
 * Lends out blocking hiredis connections and wraps their replies in owning objects. Take hands out
 * an idle connection or dials a new one, the Lease sends commands through it, and its destructor
 * returns it through Give, which keeps or closes it. The mutex guards only the idle list; a leased
 * connection belongs to its Lease alone and is used without locking. Leases refer back to the
 * pool, so they must end before it does.
 */
#include "redis_pool.h"

#include <hiredis/hiredis.h>

#include <utility>

namespace {
// Limits the connections kept idle, not those leased at once; a surplus one is closed when it
// comes back.
constexpr int kMaxIdle = 256;

timeval Seconds(long s) {
    timeval tv{};
    tv.tv_sec = s;
    return tv;
}
}  // namespace

RedisReply& RedisReply::operator=(RedisReply&& other) noexcept {
    if (this != &other) {
        // The reply held until now is freed before the other is taken over; the other is left
        // empty so that its destructor frees nothing.
        if (r_) freeReplyObject(r_);
        r_ = other.r_;
        other.r_ = nullptr;
    }
    return *this;
}
RedisReply::~RedisReply() {
    if (r_) freeReplyObject(r_);
}
bool RedisReply::isNil() const { return r_->type == REDIS_REPLY_NIL; }
bool RedisReply::isError() const { return r_->type == REDIS_REPLY_ERROR; }
std::string RedisReply::text() const {
    if (r_->type == REDIS_REPLY_STRING || r_->type == REDIS_REPLY_STATUS || r_->type == REDIS_REPLY_ERROR) {
        return std::string(r_->str, r_->len);
    }
    if (r_->type == REDIS_REPLY_INTEGER) return std::to_string(r_->integer);
    // Nil and array replies give an empty text, so a caller that must tell nil from an empty
    // string asks isNil first.
    return {};
}
// Other reply types read as 0, even a string of digits, as there is no conversion here.
long long RedisReply::integer() const { return r_->type == REDIS_REPLY_INTEGER ? r_->integer : 0; }
size_t RedisReply::size() const { return r_->type == REDIS_REPLY_ARRAY ? r_->elements : 0; }
const redisReply* RedisReply::element(size_t i) const { return r_->element[i]; }

namespace {
RedisAddress Parsed(const std::string& text) {
    std::string why;
    auto a = RedisAddress::Parse(text, why);
    // Thrown while the delegating constructor prepares its arguments, so no pool comes into being.
    if (!a) throw std::invalid_argument(why);
    return *a;
}
}  // namespace

RedisPool::RedisPool(std::string address, std::string password)
    : RedisPool(Parsed(address), std::move(password)) {}

RedisPool::RedisPool(RedisAddress address, std::string password)
    : where_(std::move(address)), address_(where_.text()), password_(std::move(password)) {}

RedisPool::~RedisPool() {
    for (redisContext* c : idle_) redisFree(c);
}

redisContext* RedisPool::Connect() {
    redisContext* c = nullptr;
    if (where_.isUnix()) {
        c = redisConnectUnixWithTimeout(where_.unixPath.c_str(), Seconds(2));
    } else {
        c = redisConnectWithTimeout(where_.host.c_str(), where_.port, Seconds(2));
    }
    if (!c) throw RedisUnavailable("cannot reach Redis at " + address_ + ": out of memory");
    if (c->err) {
        // Copied first, because errstr lies inside the context that is about to be freed.
        std::string why = c->errstr;
        redisFree(c);
        throw RedisUnavailable("cannot reach Redis at " + address_ + ": " + why);
    }
    // Dialling may take 2 seconds; from here on the limit is 5 seconds for a read or write, so a
    // silent server cannot block a worker forever.
    redisSetTimeout(c, Seconds(5));
    if (!password_.empty()) {
        const char* argv[] = {"AUTH", password_.c_str()};
        const size_t len[] = {4, password_.size()};
        auto* r = static_cast<redisReply*>(redisCommandArgv(c, 2, argv, len));
        const bool ok = r && r->type != REDIS_REPLY_ERROR;
        if (r) freeReplyObject(r);
        if (!ok) {
            redisFree(c);
            throw RedisUnavailable("Redis at " + address_ + " refused the password");
        }
    }
    return c;
}

RedisPool::Lease RedisPool::Take() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!idle_.empty()) {
            // The connection returned last goes out first. It is not tested here: if the server
            // has closed it meanwhile, the first command finds out and throws.
            redisContext* c = idle_.back();
            idle_.pop_back();
            return Lease(*this, c);
        }
    }
    // Dialled after the lock is released, so a slow connect does not stop other workers from
    // taking or returning connections.
    return Lease(*this, Connect());
}

void RedisPool::Give(redisContext* c, bool healthy) {
    if (healthy) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (static_cast<int>(idle_.size()) < kMaxIdle) {
            idle_.push_back(c);
            return;
        }
    }
    redisFree(c);
}

RedisPool::Lease::~Lease() {
    // c_ is null after Broken, which has already freed the connection.
    if (c_) pool_.Give(c_, c_->err == 0);
}

void RedisPool::Lease::Broken(const std::string& what) {
    std::string why = c_->err ? c_->errstr : "no reply";
    redisFree(c_);
    // Keeps the destructor from returning the freed context; a further command on this lease
    // throws "no Redis connection".
    c_ = nullptr;
    throw RedisUnavailable("lost Redis at " + pool_.address() + " during " + what + ": " + why);
}

RedisReply RedisPool::Lease::Command(const std::vector<std::string>& args) {
    auto all = Pipeline({args});
    return std::move(all.front());
}

std::vector<RedisReply> RedisPool::Lease::Pipeline(const std::vector<std::vector<std::string>>& commands) {
    // Each inner list needs at least the command name, which is also what error messages quote.
    if (!c_) throw RedisUnavailable("no Redis connection");
    std::vector<const char*> argv;
    std::vector<size_t> len;
    for (const auto& args : commands) {
        argv.clear();
        len.clear();
        for (const std::string& a : args) {
            argv.push_back(a.data());
            len.push_back(a.size());
        }
        // Only adds the command to hiredis's output buffer, copying the arguments, so argv and len
        // can be reused for the next one. The first redisGetReply below sends everything.
        if (redisAppendCommandArgv(c_, static_cast<int>(argv.size()), argv.data(), len.data()) != REDIS_OK) {
            Broken(commands.front().front());
        }
    }
    std::vector<RedisReply> replies;
    replies.reserve(commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        void* r = nullptr;
        if (redisGetReply(c_, &r) != REDIS_OK || !r) Broken(commands[i].front());
        // Owned at once, so replies already collected are freed if a later one fails and Broken
        // throws.
        replies.emplace_back(static_cast<redisReply*>(r));
        // A Redis that is still reading its append-only file after a restart is not there yet.
        if (replies.back().isError() && replies.back().text().rfind("LOADING", 0) == 0) {
            throw RedisUnavailable("Redis at " + pool_.address() + " is still loading its data");
        }
    }
    return replies;
}
