#include "redis_link.h"

#include <hiredis/adapters/libevent.h>
#include <hiredis/async.h>
#include <hiredis/hiredis.h>

#include <memory>

namespace {

bool Starts(const redisReply* r, const char* prefix) {
    const std::string_view text(r->str, r->len);
    return text.rfind(prefix, 0) == 0;
}
}  // namespace

struct RedisLink::Pending {
    RedisLink* link;
    Done done;
    const LuaScript* script = nullptr;  // set for EVALSHA, cleared once the body was sent
    std::vector<std::string> args;
};

RedisLink::RedisLink(event_base* base, PrimaryLocator& primary, std::string password)
    : base_(base), primary_(primary), password_(std::move(password)) {}

RedisLink::~RedisLink() {
    // Waiting commands are answered (unavailable) by hiredis as it frees the context.
    if (ac_) {
        redisAsyncContext* ac = ac_;
        ac_ = nullptr;
        ac->data = nullptr;
        redisAsyncFree(ac);
    }
}

bool RedisLink::Ready(std::string& why) {
    // The common case, a live connection to the current primary, takes neither the locator's lock
    // nor a copy of its address.
    if (ac_ && primary_.generation() == generation_) return true;
    uint64_t generation = 0;
    const auto where = primary_.Primary(&generation);
    if (ac_ && generation != generation_) {
        // The primary moved: this connection leads to a former one.
        redisAsyncContext* ac = ac_;
        ac_ = nullptr;
        ac->data = nullptr;
        redisAsyncDisconnect(ac);
    }
    if (ac_) return true;
    if (!where) {
        why = "no Redis primary is known";
        return false;
    }
    redisAsyncContext* ac = where->isUnix() ? redisAsyncConnectUnix(where->unixPath.c_str())
                                            : redisAsyncConnect(where->host.c_str(), where->port);
    if (!ac || ac->err) {
        lastFailure_ = "cannot reach Redis at " + where->text() + ": " + (ac ? ac->errstr : "out of memory");
        if (ac) redisAsyncFree(ac);
        primary_.Suspect();
        why = lastFailure_;
        return false;
    }
    ac->data = this;
    redisLibeventAttach(ac, base_);
    redisAsyncSetConnectCallback(ac, OnConnect);
    redisAsyncSetDisconnectCallback(ac, OnDisconnect);
    ac_ = ac;
    generation_ = generation;
    lastFailure_ = "lost Redis at " + where->text();
    if (!password_.empty()) {
        // Sent first, so Redis reads it before any command queued behind it.
        auto* p = new Pending{this, [](const redisReply*, const std::string&) {}, nullptr, {"AUTH", password_}};
        Send(p);
    }
    return true;
}

void RedisLink::Send(Pending* p) {
    std::vector<const char*> argv;
    std::vector<size_t> len;
    argv.reserve(p->args.size() + 2);
    len.reserve(p->args.size() + 2);
    if (p->script) {
        argv.push_back("EVALSHA");
        len.push_back(7);
        argv.push_back(p->script->sha.data());
        len.push_back(p->script->sha.size());
    }
    for (const std::string& a : p->args) {
        argv.push_back(a.data());
        len.push_back(a.size());
    }
    if (!ac_ || redisAsyncCommandArgv(ac_, OnReply, p, static_cast<int>(argv.size()), argv.data(), len.data()) != REDIS_OK) {
        std::unique_ptr<Pending> owned(p);
        owned->done(nullptr, lastFailure_);
    }
}

void RedisLink::Command(const std::vector<std::string>& args, Done done) {
    std::string why;
    if (!Ready(why)) return done(nullptr, why);
    Send(new Pending{this, std::move(done), nullptr, args});
}

void RedisLink::Script(const LuaScript& script, std::vector<std::string> keysAndArgs, Done done) {
    std::string why;
    if (!Ready(why)) return done(nullptr, why);
    Send(new Pending{this, std::move(done), &script, std::move(keysAndArgs)});
}

void RedisLink::OnReply(redisAsyncContext* c, void* reply, void* privdata) {
    std::unique_ptr<Pending> p(static_cast<Pending*>(privdata));
    auto* r = static_cast<redisReply*>(reply);
    RedisLink* link = p->link;
    // The context is going away (the link is destroyed or left a former primary) or broke.
    const bool current = c->data == link && link->ac_ == c;
    if (!r) return p->done(nullptr, c->data == link ? link->lastFailure_ : std::string("the Redis primary changed"));
    if (r->type == REDIS_REPLY_ERROR) {
        if (p->script && Starts(r, "NOSCRIPT") && current) {
            // Sent whole this once; Redis keeps it for the EVALSHAs after it.
            p->args.insert(p->args.begin(), p->script->body);
            p->args.insert(p->args.begin(), "EVAL");
            p->script = nullptr;
            link->Send(p.release());
            return;
        }
        if (Starts(r, "LOADING") || Starts(r, "READONLY") || Starts(r, "MASTERDOWN")) {
            std::string why = "Redis is not the primary now: " + std::string(r->str, r->len);
            if (current && !Starts(r, "LOADING")) {
                // A former primary that came back as a replica: find the new one.
                link->primary_.Suspect();
                link->ac_ = nullptr;
                c->data = nullptr;
                redisAsyncDisconnect(c);
            }
            return p->done(nullptr, why);
        }
    }
    p->done(r, {});
}

void RedisLink::OnConnect(const redisAsyncContext* c, int status) {
    auto* link = static_cast<RedisLink*>(c->data);
    if (status == REDIS_OK || !link) return;
    // hiredis frees the context after this and fails what was queued on it.
    if (link->ac_ == c) {
        link->lastFailure_ = "cannot reach Redis: " + std::string(c->errstr);
        link->ac_ = nullptr;
        link->primary_.Suspect();
    }
}

void RedisLink::OnDisconnect(const redisAsyncContext* c, int) {
    auto* link = static_cast<RedisLink*>(c->data);
    if (link && link->ac_ == c) {
        link->ac_ = nullptr;
        link->primary_.Suspect();
    }
}
