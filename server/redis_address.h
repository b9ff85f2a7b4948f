#pragma once
// Where a Redis (or a Redis Sentinel) listens: "unix:/path/to/redis.sock" or "host:port", read
// strictly: a port is 1 to 65535 written in digits alone, so "127.0.0.1:63x9" is refused rather
// than read as port 63.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RedisAddress {
    std::string unixPath;  // set for a Unix socket
    std::string host;      // set for TCP
    int port = 0;

    bool isUnix() const { return !unixPath.empty(); }
    std::string text() const { return isUnix() ? "unix:" + unixPath : host + ":" + std::to_string(port); }
    bool operator==(const RedisAddress&) const = default;

    // The address, or nothing with why set to what is wrong with it.
    static std::optional<RedisAddress> Parse(std::string_view text, std::string& why);
    // "host:port,host:port,...": Sentinel addresses (TCP only), at least one.
    static std::optional<std::vector<RedisAddress>> ParseList(std::string_view text, std::string& why);
};
