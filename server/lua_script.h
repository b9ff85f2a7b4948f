#pragma once
// A Lua script run in Redis, called by its SHA-1 (EVALSHA) and sent whole only when Redis does not
// know it yet (after a restart or a failover).
#include <string>

struct LuaScript {
    std::string body;
    std::string sha;  // hex SHA-1 of body

    explicit LuaScript(std::string text);
};
