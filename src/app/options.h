#pragma once
// The game's command line.
#include <optional>
#include <string>
#include <vector>

struct Options {
    bool headless = false;
    bool autopilot = false;
    bool all = false;
    std::optional<int> chapter;
    std::optional<int> level;
    std::optional<int> frames;
    std::optional<std::string> screenshot;
    std::optional<std::string> dataDir;
    bool verbose = false;
    bool offline = false;
    bool help = false;
};

// Parses argv; on a bad argument returns nothing and fills `error` with a message for the player.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* UsageText();
