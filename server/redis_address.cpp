/*
 * Reads addresses from text and explains each refusal in why. Parse handles one address, either a
 * Unix socket path or a host and port; ParseList cuts a list at its commas, gives each piece to
 * Parse and accepts only TCP addresses. One bad piece refuses the whole list.
 */
#include "redis_address.h"

std::optional<RedisAddress> RedisAddress::Parse(std::string_view text, std::string& why) {
    RedisAddress a;
    if (text.rfind("unix:", 0) == 0) {
        a.unixPath = std::string(text.substr(5));
        if (a.unixPath.empty() || a.unixPath.front() != '/') {
            why = "'" + std::string(text) + "': a Unix socket is named by its absolute path (unix:/path/redis.sock)";
            return std::nullopt;
        }
        return a;
    }
    // The last colon separates the port, so an IPv6 host can keep its own: "[::1]:6379" splits
    // into "[::1]" and "6379", and the brackets are then removed to leave "::1".
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        why = "'" + std::string(text) + "' is neither unix:/PATH nor HOST:PORT";
        return std::nullopt;
    }
    std::string_view host = text.substr(0, colon);
    const std::string_view port = text.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.find_first_of(" /\t") != std::string_view::npos || host.empty()) {
        why = "'" + std::string(text) + "': the host '" + std::string(host) + "' is not a host name or address";
        return std::nullopt;
    }
    long value = 0;
    // Checked before converting: stol would accept a sign or stop at a stray letter, and five
    // digits cannot overflow a long. A value such as 70000 passes here and is refused by the range
    // check.
    const bool digits = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string_view::npos;
    if (digits) value = std::stol(std::string(port));
    if (!digits || value < 1 || value > 65535) {
        why = "'" + std::string(text) + "': the port '" + std::string(port) + "' is not a number from 1 to 65535";
        return std::nullopt;
    }
    a.host = std::string(host);
    a.port = static_cast<int>(value);
    return a;
}

std::optional<std::vector<RedisAddress>> RedisAddress::ParseList(std::string_view text, std::string& why) {
    std::vector<RedisAddress> list;
    size_t start = 0;
    // <= rather than < lets an empty text or the end after a trailing comma count as an empty
    // item, which Parse refuses: "a:1," fails instead of giving one address.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        auto a = Parse(item, why);
        if (!a) return std::nullopt;
        if (a->isUnix()) {
            why = "'" + std::string(item) + "': Sentinels are named by HOST:PORT";
            return std::nullopt;
        }
        list.push_back(*a);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return list;
}
