/*
 * Forks two Redis servers and three Sentinel processes as children, talks to them over hiredis,
 * and can kill the first primary and wait for the failover. Start must run first, because the
 * address methods, KillPrimary and AwaitFailover index port and pid lists that it fills. Each
 * server goes through SpawnOnFreePort, which records a port only after a PING is answered. The
 * condition waits in Start go through Await, which throws with the tails of the logs on timeout.
 * The destructor kills whatever is still listed in pids_.
 */
#pragma once
// A Redis primary, one replica and three Sentinels watching them, all on loopback TCP ports of
// this machine, in a temporary folder of their own; for the failover test and benchmark.
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <algorithm>

#include "support/temp_folder.h"

// Not copyable, since a copy would hold the same pids and both destructors would act on them.
class SentinelCluster {
public:
    static constexpr const char* kMaster = "clearround";

    SentinelCluster() = default;
    ~SentinelCluster() {
        // Also cleans up when Start throws halfway, because Spawn lists a child in pids_ as soon
        // as it is forked. The members, the folder among them, are destroyed only after this body.
        for (pid_t p : pids_) Kill(p);
    }
    SentinelCluster(const SentinelCluster&) = delete;
    SentinelCluster& operator=(const SentinelCluster&) = delete;

    // Starts everything and returns once the replica is in sync and each sentinel knows the
    // replica and the other two sentinels.
    void Start() {
        // The order matters: server 0 must have its port in redisPorts_ before server 1 builds its
        // --replicaof arguments from redisPorts_[0].
        for (int i = 0; i < 2; ++i) {
            const std::string d = (dir_ / ("redis" + std::to_string(i))).string();
            std::filesystem::create_directories(d);
            redisPids_.push_back(SpawnOnFreePort([&](int port) {
                std::vector<std::string> args = {"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1",
                                                 "--save", "", "--appendonly", "yes", "--appendfsync", "always", "--dir", d,
                                                 "--logfile", d + "/redis.log", "--daemonize", "no"};
                if (i == 1) args.insert(args.end(), {"--replicaof", "127.0.0.1", std::to_string(redisPorts_[0])});
                return args;
            }, redisPorts_));
        }
        // Info gives an empty string when the server cannot be asked, so a failed query just means
        // another poll.
        Await([&] { return Info(redisPorts_[1], "replication").find("master_link_status:up") != std::string::npos; },
              "the replica to sync");
        for (int i = 0; i < 3; ++i) {
            SpawnOnFreePort([&](int port) {
                const std::string conf = (dir_ / ("sentinel" + std::to_string(i) + ".conf")).string();
                // The temporary stream closes at the end of this statement, so the file is
                // complete before the sentinel is spawned; a retry overwrites it with the new
                // port. The 2 after the primary's port is the quorum: two of the three sentinels
                // must agree that it is down, which each suspects after 400 ms without a valid
                // answer.
                std::ofstream(conf) << "port " << port << "\nbind 127.0.0.1\ndaemonize no\n"
                                    << "dir " << dir_.string() << "\nlogfile "
                                    << (dir_ / ("sentinel" + std::to_string(i) + ".log")).string()
                                    << "\nsentinel monitor " << kMaster << " 127.0.0.1 " << redisPorts_[0] << " 2\n"
                                    << "sentinel down-after-milliseconds " << kMaster << " 400\n"
                                    << "sentinel failover-timeout " << kMaster << " 4000\n"
                                    << "sentinel parallel-syncs " << kMaster << " 1\n";
                return std::vector<std::string>{"redis-sentinel", conf};
            }, sentinelPorts_);
        }
        for (int port : sentinelPorts_) {
            Await([&] {
                // The count in sentinels=3 includes the sentinel being asked, so 3 means it has
                // found the other two.
                const std::string s = Info(port, "sentinel");
                return s.find("slaves=1,sentinels=3") != std::string::npos;
            }, "the sentinels to know each other and the replica");
        }
    }

    std::string sentinels() const {
        std::string s;
        for (int p : sentinelPorts_) s += (s.empty() ? "" : ",") + std::string("127.0.0.1:") + std::to_string(p);
        return s;
    }
    // "127.0.0.1:PORT" of the primary the sentinels name now.
    std::string primary() const {
        // Only the first sentinel is asked. The result is empty if it cannot be reached or does
        // not reply with a host and port pair.
        redisContext* c = redisConnect("127.0.0.1", sentinelPorts_[0]);
        std::string out;
        if (c && !c->err) {
            auto* r = static_cast<redisReply*>(redisCommand(c, "SENTINEL get-master-addr-by-name %s", kMaster));
            if (r && r->type == REDIS_REPLY_ARRAY && r->elements == 2) {
                out = std::string(r->element[0]->str) + ":" + r->element[1]->str;
            }
            if (r) freeReplyObject(r);
        }
        if (c) redisFree(c);
        return out;
    }
    std::string initialPrimary() const { return "127.0.0.1:" + std::to_string(redisPorts_[0]); }
    // SIGKILL to the first primary: no goodbye, no final write.
    void KillPrimary() {
        Kill(redisPids_[0]);
        std::erase(pids_, redisPids_[0]);
        // With -1 here a second call does nothing, as Kill ignores pids of zero or less; kill(-1)
        // would signal every process the user may signal.
        redisPids_[0] = -1;
    }
    // Waits (at most limit) until the sentinels name another primary than the first.
    bool AwaitFailover(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const std::string p = primary();
            if (!p.empty() && p != initialPrimary()) {
                // ... and the new one takes writes.
                if (Info(std::stoi(p.substr(p.rfind(':') + 1)), "replication").find("role:master") != std::string::npos) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    static int FreePort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // sin_port is still 0, which lets the kernel choose an unused port; getsockname then reads
        // the choice back in network byte order.
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        close(fd);
        return ntohs(a.sin_port);
    }
    // Starts the server that args(port) describes on a free port and returns once it answers PING;
    // a port taken meanwhile by another process is given up for the next free one.
    template <typename Args>
    pid_t SpawnOnFreePort(Args args, std::vector<int>& ports) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int port = FreePort();
            const pid_t pid = Spawn(args(port));
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (std::chrono::steady_clock::now() < end) {
                // A child that exited is reaped here, which ends the attempt at once instead of
                // after five seconds. The Kill below then finds no such child and sends no signal.
                if (waitpid(pid, nullptr, WNOHANG) == pid) break;  // it could not start (the port?)
                if (Pings(port)) {
                    ports.push_back(port);
                    return pid;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            Kill(pid);
            std::erase(pids_, pid);
        }
        throw std::runtime_error("cannot start " + args(0).front() + " on a free port");
    }
    static bool Pings(int port) {
        timeval tv{0, 200000};
        redisContext* c = redisConnectWithTimeout("127.0.0.1", port, tv);
        bool ok = false;
        if (c && !c->err) {
            auto* r = static_cast<redisReply*>(redisCommand(c, "PING"));
            // An error reply, such as the one Redis gives while loading its data, does not count
            // as an answer.
            ok = r && r->type == REDIS_REPLY_STATUS;
            if (r) freeReplyObject(r);
        }
        if (c) redisFree(c);
        return ok;
    }
    pid_t Spawn(std::vector<std::string> args) {
        const pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("cannot fork " + args[0]);
        if (pid == 0) {
            std::vector<char*> argv;
            // The pointers refer to the strings in args, which stay alive in the child until exec
            // replaces it.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            // Reached only if exec failed. _exit skips the exit handlers and stdio buffers copied
            // from the parent.
            _exit(127);
        }
        pids_.push_back(pid);
        return pid;
    }
    // waitpid with WNOHANG gives 0 only for a child still running. One that has ended is reaped by
    // that call and gets no signal, so a reused pid is not hit. The last waitpid blocks until the
    // killed child is gone.
    static void Kill(pid_t p) {
        if (p <= 0) return;
        // Only a child of ours that has not been reaped yet.
        if (waitpid(p, nullptr, WNOHANG) == 0 && ::kill(p, SIGKILL) == 0) waitpid(p, nullptr, 0);
    }
    static std::string Info(int port, const char* section) {
        timeval tv{0, 300000};
        redisContext* c = redisConnectWithTimeout("127.0.0.1", port, tv);
        std::string out;
        if (c && !c->err) {
            auto* r = static_cast<redisReply*>(redisCommand(c, "INFO %s", section));
            if (r && r->type == REDIS_REPLY_STRING) out = r->str;
            if (r) freeReplyObject(r);
        }
        if (c) redisFree(c);
        return out;
    }
    template <typename Ready>
    void Await(Ready ready, const char* what) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ready()) {
            if (std::chrono::steady_clock::now() > end) {
                // What the servers said about it goes with the failure.
                std::string logs;
                for (const auto& e : std::filesystem::directory_iterator(dir_)) {
                    if (e.path().extension() != ".log") continue;
                    std::ifstream in(e.path());
                    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                    // Keeps the last 1500 characters: a log of 4000 starts at 2500, a shorter one
                    // at 0. Comparing first keeps the unsigned subtraction from wrapping.
                    logs += "\n--- " + e.path().filename().string() + "\n" + all.substr(all.size() > 1500 ? all.size() - 1500 : 0);
                }
                throw std::runtime_error(std::string("timed out waiting for ") + what + logs);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    TempFolder folder_{"cr-sentinel"};  // removed after everything that runs in it has stopped
    // Initialised from folder_, so it must stay declared after it.
    std::filesystem::path dir_ = folder_.path();
    std::vector<int> redisPorts_, sentinelPorts_;
    // Index 0 is the first primary, index 1 the replica, matching redisPorts_. Sentinel pids are
    // kept only in pids_.
    std::vector<pid_t> redisPids_;
    std::vector<pid_t> pids_;
};
