#pragma once
// One client connection of a service loop: its socket, the bytes of the request being read, the
// answer being written, and its one timer (the request's deadline, Redis's time to answer it, or
// the idle timeout).
#include <chrono>
#include <cstdint>
#include <string>

struct event;
class ServiceLoop;

struct HttpConnection {
    enum class State {
        Idle,     // between requests; the idle timeout runs (before the first, the deadline)
        Reading,  // a request has begun; its deadline runs
        Busy,     // a whole request is being answered (Redis, with its deadline); further bytes wait
        Closing,  // the last answer is being written, then the socket closes
    };

    ServiceLoop* loop = nullptr;
    int fd = -1;
    std::string peer;  // the client's IP address
    State state = State::Idle;
    std::string input;   // received, not yet consumed
    std::string output;  // answer bytes not yet written
    size_t written = 0;
    bool sentContinue = false;
    bool closeAfterAnswer = false;
    bool parsing = false;       // inside the parse loop: an answer given now needs no new parse
    bool readPaused = false;    // input is full while an answer is pending
    event* readable = nullptr;
    event* writable = nullptr;
    event* timer = nullptr;
    uint64_t serial = 0;  // which request an answer belongs to
};
