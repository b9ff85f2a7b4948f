#pragma once
// One asynchronous connection from a service loop to the Redis primary (hiredis's async API on the
// loop's libevent base). Commands from all of the loop's requests share it and are pipelined: each
// is written as soon as the loop runs again and answered in order. A connection that breaks fails
// its waiting commands at once (the requests answer 503), and the next command dials again (one
// dial at a time: commands wait on a connection being made); when the primary moves (Sentinel)
// the link follows it.
#include <functional>
#include <string>
#include <vector>

#include "lua_script.h"
#include "primary_locator.h"

struct event_base;
struct redisAsyncContext;
struct redisReply;

class RedisLink {
public:
    // reply: the answer (valid only during the call), or nullptr when Redis cannot be reached, with
    // unavailable saying why. Error replies are passed on, except those that mean "not the primary
    // now" (LOADING, READONLY, MASTERDOWN), which count as unavailable.
    using Done = std::function<void(const redisReply* reply, const std::string& unavailable)>;

    RedisLink(event_base* base, PrimaryLocator& primary, std::string password);
    ~RedisLink();
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    void Command(const std::vector<std::string>& args, Done done);
    // EVALSHA; when Redis has not got the script (a restart, a new primary) it is sent whole.
    void Script(const LuaScript& script, std::vector<std::string> keysAndArgs, Done done);

private:
    struct Pending;
    static void OnReply(redisAsyncContext* c, void* reply, void* privdata);
    static void OnConnect(const redisAsyncContext* c, int status);
    static void OnDisconnect(const redisAsyncContext* c, int status);
    bool Ready(std::string& why);
    void Send(Pending* p);

    event_base* base_;
    PrimaryLocator& primary_;
    std::string password_;
    redisAsyncContext* ac_ = nullptr;
    uint64_t generation_ = 0;
    std::string lastFailure_;
};
