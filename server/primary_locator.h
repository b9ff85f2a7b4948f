#pragma once
// Where the Redis primary is: a fixed address, or the one that Redis Sentinel names for a master.
// With Sentinel a watcher thread asks the sentinels every 100 ms (at once when a service loop
// reports that it lost the primary or found it read-only) and publishes each new address; the
// loops reconnect when the address changes. When asked to, the watcher also counts the primary's
// connected replicas, so that reports wait for a replica only while there is one to wait for.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "redis_address.h"

class PrimaryLocator {
public:
    using Log = std::function<void(std::string_view)>;

    // watchReplicas: count the primary's replicas (password: for the primary, empty for none).
    PrimaryLocator(RedisAddress fixed, bool watchReplicas, std::string password);
    PrimaryLocator(std::vector<RedisAddress> sentinels, std::string master, bool watchReplicas, std::string password,
                   Log log);
    ~PrimaryLocator();
    PrimaryLocator(const PrimaryLocator&) = delete;
    PrimaryLocator& operator=(const PrimaryLocator&) = delete;

    // The primary now, or nothing while no sentinel names one; generation changes with each new
    // answer, so a loop can tell that its connection goes to a former primary.
    std::optional<RedisAddress> Primary(uint64_t* generation = nullptr) const;
    // The generation alone, without the lock: what a loop checks before each command.
    uint64_t generation() const { return generation_.load(std::memory_order_acquire); }
    // A loop lost the primary or was told it is a replica: ask the sentinels again now.
    void Suspect();
    // Asks the sentinels (and counts the replicas) once, now, on the calling thread; true when a
    // primary is known.
    bool Refresh();
    bool followsSentinel() const { return !sentinels_.empty(); }
    // The primary's connected replicas when last counted (0 until then, and when not watched).
    int replicas() const { return replicas_.load(); }
    std::string describe() const;

private:
    void Watch();
    std::optional<RedisAddress> AskSentinels() const;
    void CountReplicas();

    std::vector<RedisAddress> sentinels_;
    std::string master_;
    bool watchReplicas_ = false;
    std::string password_;
    Log log_;
    std::atomic<int> replicas_{0};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<RedisAddress> primary_;
    std::atomic<uint64_t> generation_{1};  // written under mutex_
    bool suspect_ = false;
    bool stop_ = false;
    std::thread watcher_;
};
