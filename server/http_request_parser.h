#pragma once
// HTTP/1.1 requests read from the bytes a client has sent so far. The parser keeps no state: it is
// given everything received since the previous request ended and says whether a whole request is
// there, more is needed, or the bytes cannot become a request (with the status to answer).
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

struct HttpRequest {
    std::string method;
    std::string path;                           // the target up to '?', not decoded
    std::map<std::string, std::string> query;   // decoded
    std::string authorization;                  // the Authorization header, or empty
    std::string origin;                         // the Origin header (a browser page's), or empty
    std::string body;                           // de-chunked
    bool keepAlive = true;

    const std::string* param(const std::string& name) const {
        auto it = query.find(name);
        return it == query.end() ? nullptr : &it->second;
    }
};

struct HttpParse {
    enum class Kind { NeedMore, Complete, Refused } kind = Kind::NeedMore;
    HttpRequest request;     // when Complete
    size_t consumed = 0;     // bytes of the request, when Complete
    bool headersDone = false;
    bool wantsContinue = false;  // headers asked "Expect: 100-continue" and the body is still to come
    int status = 0;          // when Refused: 400, 413, 431 or 501
    std::string message;     // when Refused
};

class HttpRequestParser {
public:
    static constexpr size_t kMaxHeader = 8 * 1024;

    explicit HttpRequestParser(size_t maxBody) : maxBody_(maxBody) {}
    HttpParse Parse(std::string_view data) const;

private:
    size_t maxBody_;
};
