#pragma once
// The game's command line.
#include <optional>
#include <string>
#include <vector>

struct Options {
    bool headless = false;
    bool autopilot = false;
    bool human = false;  // --autopilot=human: the simulated human rides
    std::optional<int> seed;
    std::optional<bool> steeringHelp;  // --steering-help on|off: for this run, whatever is stored
    bool all = false;
    std::optional<int> chapter;
    std::optional<int> level;
    std::optional<int> frames;
    std::optional<std::string> screenshot;
    std::optional<std::string> dataDir;
    bool verbose = false;
    bool offline = false;
    bool leaderboard = false;
    bool help = false;
};

// The game's exit status; the usage text lists them.
enum ExitCode {
    kExitOk = 0,
    kExitFailed = 1,         // the window or a screenshot could not be made
    kExitBadArguments = 2,
    kExitBadData = 3,        // a faulty data file, or no data folder
    kExitRideDidNotEnd = 4,  // stopped by --frames before the ride ended
    kExitNotSaved = 5,       // progress could not be saved (full disk, unusable data folder)
    kExitFolderInUse = 6,    // another Clear Round is running on the same data folder
};

// Parses argv; on a bad argument returns nothing and fills `error` with a message for the player.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* UsageText();
