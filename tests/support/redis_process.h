#pragma once
// A private redis-server for a test suite: it listens only on a Unix socket in a temporary folder
// of its own (no TCP port), keeps an append-only file there, and goes with the folder.
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

class RedisProcess {
public:
    RedisProcess() = default;
    ~RedisProcess() {
        Stop();
    }
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    // Starts it and waits until it answers; appendfsync is "always" or "everysec".
    void Start(const std::string& appendfsync = "always") {
        if (pid_ > 0) return;
        const std::string sock = socket();
        const std::string dir = dir_.string();
        std::vector<std::string> args = {"redis-server", "--port", "0", "--unixsocket", sock,
                                         "--unixsocketperm", "700", "--save", "", "--appendonly", "yes",
                                         "--appendfsync", appendfsync, "--dir", dir, "--logfile",
                                         (dir_ / "redis.log").string(), "--daemonize", "no"};
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("cannot fork redis-server");
        if (pid_ == 0) {
            // Nothing of the test's own: a connection of the game's inherited here would outlive the
            // test's end of it (a service then waits out its keep-alive time when it stops).
            closefrom(3);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp("redis-server", argv.data());
            execv("/usr/bin/redis-server", argv.data());
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Answers()) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                throw std::runtime_error("redis-server did not start (is it installed? scripts/setup.sh installs it)");
            }
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("redis-server did not answer");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // An orderly shutdown (SIGTERM: Redis flushes its append-only file) or a kill (SIGKILL).
    void Stop(bool kill = false) {
        if (pid_ <= 0) return;
        ::kill(pid_, kill ? SIGKILL : SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // Freezes it (SIGSTOP: it holds its connections and answers nothing) and thaws it (SIGCONT).
    void Pause() {
        if (pid_ > 0) ::kill(pid_, SIGSTOP);
    }
    void Resume() {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
    }

    bool running() const { return pid_ > 0; }
    std::string socket() const { return (dir_ / "redis.sock").string(); }
    std::string address() const { return "unix:" + socket(); }
    // How many keys match a pattern (redis-cli's --scan), or -1 when it cannot be asked.
    long long CountKeys(const std::string& pattern) const {
        FILE* p = popen(("redis-cli -s " + socket() + " --scan --pattern '" + pattern + "' | wc -l").c_str(), "r");
        long long n = -1;
        if (p) {
            if (std::fscanf(p, "%lld", &n) != 1) n = -1;
            pclose(p);
        }
        return n;
    }
    const std::filesystem::path& dir() const { return dir_; }

private:
    bool Answers() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = socket();
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        bool ok = false;
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            const char ping[] = "PING\r\n";
            char buf[16] = {};
            if (write(fd, ping, sizeof ping - 1) == static_cast<ssize_t>(sizeof ping - 1) && read(fd, buf, sizeof buf - 1) > 0) {
                ok = std::strncmp(buf, "+PONG", 5) == 0;
            }
        }
        close(fd);
        return ok;
    }

    TempFolder folder_{"cr-redis"};  // removed after everything that runs in it has stopped
    std::filesystem::path dir_ = folder_.path();
    pid_t pid_ = -1;
};
