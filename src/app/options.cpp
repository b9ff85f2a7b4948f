/*
 * Turns the argument list into an Options value in one pass from left to right, giving up at the
 * first bad argument with a message in error. Options that take a value fetch it through the value
 * and number helpers, which move the loop index on. Rules between options are checked after the
 * loop, so the order on the command line does not matter to them.
 */
#include "app/options.h"

#include <charconv>

namespace {
// Accepts only text that is a number from end to end: "12x" stops at the x, so p is not end and it
// is refused. Empty text, a leading space or plus sign, and a number too big for int are refused
// as well, without an exception.
bool ParseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}
}  // namespace

// The ranges here repeat the limits passed to number in ParseOptions, and the exit statuses repeat
// ExitCode; change them together.
const char* UsageText() {
    return "usage: clearround [--headless] [--autopilot[=human]] [--seed N] [--chapter C] [--level L]\n"
           "                  [--all] [--frames N] [--screenshot FILE] [--data-dir DIR] [--verbose]\n"
           "                  [--offline] [--leaderboard] [--steering-help on|off]\n"
           "  --headless         no window: the autopilot rides and a ride report is printed\n"
           "                     (also what happens where there is no display)\n"
           "  --autopilot        let the autopilot ride (in a window too)\n"
           "  --autopilot=human  let a simulated person ride: it sees only the screen, uses\n"
           "                     keys only, with a person's reaction times and errors\n"
           "  --seed N           the simulated person's dice (default 1), so a ride repeats\n"
           "  --chapter C        chapter 1 to 3 (default: the next level to win)\n"
           "  --level L          level 1 to 10 of the chapter\n"
           "  --all              ride the open levels in order from the stored progress,\n"
           "                     until a ride is lost\n"
           "  --frames N         stop after N frames\n"
           "  --screenshot FILE  write a PNG of the last frame (with --frames)\n"
           "  --verbose          also show the information lines of the log on stderr\n"
           "  --offline          no web requests (the version check then keeps failing quietly)\n"
           "  --steering-help on|off  the steering help for this run, whatever the settings say\n"
           "  --leaderboard      print the leaderboard (top ten and your entry) instead of riding\n"
           "  --data-dir DIR     where progress and settings are kept\n"
           "                     (default: $CLEARROUND_DATA_DIR, else $XDG_DATA_HOME/clearround,\n"
           "                      else ~/.local/share/clearround)\n"
           "exit status: 0 rode (or played) to the end, 1 no window or screenshot, 2 bad arguments,\n"
           "  3 a faulty data file, 4 stopped by --frames before the ride ended, 5 progress could not\n"
           "  be saved, 6 another Clear Round is running on the same data folder\n";
}

// Expects the arguments without the program name, since the first element is already read as an
// option. When an option is repeated the last value stands: "--level 3 --level 5" gives 5.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        // This stays bound to the option itself after value has moved i on, so error messages name
        // the option and not its value.
        const std::string& a = args[i];
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            // Moving i here makes the loop's own step pass over the value: for "--level 4" at
            // index 0, i becomes 1 here and 2 for the next option.
            return &args[++i];
        };
        // Both limits are allowed values, and out is written only on success. "--level 11" gives
        // "--level takes a level from 1 to 10, not '11'".
        auto number = [&](const char* what, int lo, int hi, std::optional<int>& out) {
            const std::string* v = value(what);
            if (!v) return false;
            int n = 0;
            if (!ParseInt(*v, n) || n < lo || n > hi) {
                error = a + " takes " + what + " from " + std::to_string(lo) + " to " + std::to_string(hi) +
                        ", not '" + *v + "'";
                return false;
            }
            out = n;
            return true;
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--autopilot=human") {
            // Sets autopilot as well, so code that only asks whether the player is replaced need
            // not look at human.
            o.autopilot = true;
            o.human = true;
        } else if (a == "--seed") {
            // The upper limit is the largest 32-bit int; anything above it already fails in
            // ParseInt.
            if (!number("a seed", 0, 2147483647, o.seed)) return std::nullopt;
        } else if (a == "--steering-help") {
            const std::string* v = value("on or off");
            if (!v) return std::nullopt;
            if (*v != "on" && *v != "off") {
                error = "--steering-help takes on or off, not '" + *v + "'";
                return std::nullopt;
            }
            // "off" stores a false that is present, which differs from leaving the option out,
            // where steeringHelp stays empty.
            o.steeringHelp = *v == "on";
        } else if (a == "--all") {
            o.all = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--leaderboard") {
            o.leaderboard = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad argument later in the line still ends in an
            // error.
            o.help = true;
        } else if (a == "--chapter") {
            if (!number("a chapter", 1, 3, o.chapter)) return std::nullopt;
        } else if (a == "--level") {
            if (!number("a level", 1, 10, o.level)) return std::nullopt;
        } else if (a == "--frames") {
            if (!number("a frame count", 1, 100000000, o.frames)) return std::nullopt;
        } else if (a == "--screenshot") {
            const std::string* v = value("a file name");
            if (!v) return std::nullopt;
            o.screenshot = *v;
        } else if (a == "--data-dir") {
            const std::string* v = value("a folder");
            if (!v) return std::nullopt;
            o.dataDir = *v;
        } else {
            error = "unknown argument '" + a + "'";
            return std::nullopt;
        }
    }
    // Asks whether chapter or level was given, not what its value is.
    if (o.all && (o.chapter || o.level)) {
        error = "--all rides from the stored progress; it takes no --chapter or --level";
        return std::nullopt;
    }
    return o;
}
