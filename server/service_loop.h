#pragma once
// One event loop of the service, on a thread of its own: it accepts on its listening socket,
// reads and answers HTTP on its connections and talks to Redis through one pipelined link.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>

#include "board_handlers.h"
#include "http_connection.h"
#include "http_request_parser.h"

struct event_base;
struct evconnlistener;
struct timeval;
class RedisLink;
class PrimaryLocator;

class ServiceLoop {
public:
    ServiceLoop(int listenFd, const BoardServiceOptions& options, const BoardHandlers& handlers,
                PrimaryLocator& primary, std::atomic<int>& live);
    ~ServiceLoop();
    ServiceLoop(const ServiceLoop&) = delete;
    ServiceLoop& operator=(const ServiceLoop&) = delete;

    void Start();  // runs the loop on its thread
    void Run();    // runs it on the calling thread until Stop()
    void Stop();   // from any thread
    void Join();

private:
    using Connection = std::shared_ptr<HttpConnection>;
    static void OnAccept(evconnlistener*, int fd, struct sockaddr* addr, int len, void* arg);
    static void OnReadable(int fd, short what, void* arg);
    static void OnWritable(int fd, short what, void* arg);
    static void OnTimer(int fd, short what, void* arg);

    Connection Find(HttpConnection* raw);
    void Accept(int fd, struct sockaddr* addr);
    void Read(const Connection& c);
    void Parse(const Connection& c);
    void Answer(const Connection& c, const HttpResponse& r);
    void Flush(const Connection& c);
    void Close(const Connection& c);
    void ArmIdle(const Connection& c);
    void ArmDeadline(const Connection& c);

    const BoardServiceOptions& options_;
    const BoardHandlers& handlers_;
    std::atomic<int>& live_;
    HttpRequestParser parser_;
    event_base* base_ = nullptr;
    evconnlistener* listener_ = nullptr;
    std::unique_ptr<RedisLink> redis_;
    const timeval* idle_ = nullptr;      // libevent's common timeouts: O(1) to arm
    const timeval* deadline_ = nullptr;
    const timeval* answer_ = nullptr;
    std::unordered_map<HttpConnection*, Connection> connections_;
    std::thread thread_;
};
