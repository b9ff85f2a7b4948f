#pragma once
// The clearround-board executable, run for a test on a free loopback port.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

class BoardProcess {
public:
    BoardProcess(std::string exe, std::string redisAddress, std::vector<std::string> boards,
                 std::vector<std::string> extraArgs = {})
        : exe_(std::move(exe)), redis_(std::move(redisAddress)), boards_(std::move(boards)), extra_(std::move(extraArgs)) {}
    ~BoardProcess() { Stop(); }
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;

    // Starts it (on the port it had before, if it ran already) and returns once it listens.
    void Start() {
        if (pid_ > 0) return;
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        // An empty Redis address leaves where Redis is to extraArgs (--sentinel ... --master ...).
        std::vector<std::string> args = {exe_, "--listen", "127.0.0.1", "--port", std::to_string(port_)};
        if (!redis_.empty()) args.insert(args.begin() + 1, {"--redis", redis_});
        for (const auto& b : boards_) {
            args.push_back("--board");
            args.push_back(b);
        }
        args.insert(args.end(), extra_.begin(), extra_.end());
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("cannot fork " + exe_);
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe_.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        char line[256] = {};
        const bool got = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        int port = 0;
        if (!got || std::sscanf(line, "listening on 127.0.0.1:%d", &port) != 1) {
            Stop();
            throw std::runtime_error("clearround-board did not start: " + std::string(line));
        }
        port_ = port;
    }
    // Returns the exit status of an orderly stop (SIGTERM).
    int Stop() {
        if (pid_ <= 0) return -1;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    std::string exe_, redis_;
    std::vector<std::string> boards_;
    std::vector<std::string> extra_;
    int port_ = 0;
    pid_t pid_ = -1;
};
