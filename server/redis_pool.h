#pragma once
// Connections to one Redis server, shared by the service's worker threads. A worker leases a
// connection for one request and hands it back; a connection that failed is dropped and the next
// lease dials again, so a restarted Redis is picked up without restarting the service.
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "redis_address.h"
#include "redis_errors.h"

struct redisContext;
struct redisReply;

// One reply, owned.
class RedisReply {
public:
    explicit RedisReply(redisReply* r) : r_(r) {}
    RedisReply(RedisReply&& other) noexcept : r_(other.r_) { other.r_ = nullptr; }
    RedisReply& operator=(RedisReply&& other) noexcept;
    ~RedisReply();

    bool isNil() const;
    bool isError() const;
    std::string text() const;  // string, status or error reply
    long long integer() const;
    size_t size() const;  // elements of an array reply
    // Element i of an array reply, not owned: valid while this reply lives.
    const redisReply* element(size_t i) const;
    const redisReply* raw() const { return r_; }

private:
    redisReply* r_;
};

class RedisPool {
public:
    // address: "unix:/path/to/redis.sock" or "host:port" (an address that cannot be read throws
    // std::invalid_argument). password: empty for none.
    RedisPool(std::string address, std::string password);
    RedisPool(RedisAddress address, std::string password);
    ~RedisPool();
    RedisPool(const RedisPool&) = delete;
    RedisPool& operator=(const RedisPool&) = delete;

    class Lease {
    public:
        Lease(RedisPool& pool, redisContext* c) : pool_(pool), c_(c) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();
        // One command; throws RedisUnavailable when the connection fails. Error replies are
        // returned, not thrown: callers decide what an error means.
        RedisReply Command(const std::vector<std::string>& args);
        // Several commands in one round trip, replies in order.
        std::vector<RedisReply> Pipeline(const std::vector<std::vector<std::string>>& commands);

    private:
        void Broken(const std::string& what);
        RedisPool& pool_;
        redisContext* c_;
    };

    // Throws RedisUnavailable when no connection can be made.
    Lease Take();
    const std::string& address() const { return address_; }

private:
    redisContext* Connect();
    void Give(redisContext* c, bool healthy);

    RedisAddress where_;
    std::string address_;
    std::string password_;
    std::mutex mutex_;
    std::vector<redisContext*> idle_;
};
