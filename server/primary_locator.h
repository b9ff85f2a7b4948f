#pragma once
// Where the Redis primary is: a fixed address, or the one that Redis Sentinel names for a master.
// With Sentinel a watcher thread asks the sentinels every 100 ms (at once when a service loop
// reports that it lost the primary or found it read-only) and publishes each new address; the
// loops reconnect when the address changes.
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

    explicit PrimaryLocator(RedisAddress fixed);
    PrimaryLocator(std::vector<RedisAddress> sentinels, std::string master, Log log);
    ~PrimaryLocator();
    PrimaryLocator(const PrimaryLocator&) = delete;
    PrimaryLocator& operator=(const PrimaryLocator&) = delete;

    // The primary now, or nothing while no sentinel names one; generation changes with each new
    // answer, so a loop can tell that its connection goes to a former primary.
    std::optional<RedisAddress> Primary(uint64_t* generation = nullptr) const;
    // A loop lost the primary or was told it is a replica: ask the sentinels again now.
    void Suspect();
    // Asks the sentinels once, now, on the calling thread (start-up); true when one named a primary.
    bool Refresh();
    bool followsSentinel() const { return !sentinels_.empty(); }
    std::string describe() const;

private:
    void Watch();
    std::optional<RedisAddress> AskSentinels() const;

    std::vector<RedisAddress> sentinels_;
    std::string master_;
    Log log_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<RedisAddress> primary_;
    uint64_t generation_ = 1;
    bool suspect_ = false;
    bool stop_ = false;
    std::thread watcher_;
};
