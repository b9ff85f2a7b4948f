#pragma once
// The game's log: information and error lines, written exactly as the caller gives them.
// Every line goes to the installed sinks (tests read them through LogCapture) and is echoed to
// standard error. The terminal is for a person, so it folds what recurs: the first time a line
// comes it is shown; if it comes again within the fold interval (a minute) it is counted, not
// shown, even when other lines came between, and one summary line per line and interval says how
// often ("… repeated 19 times: version check: ..."); the last counts show when the
// program ends. A check that fails every few seconds thus writes one line a minute.
// A caller may give the terminal other words than the sinks get (WriteShownAs): a player's
// words for a platform's error text, or none at all.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
    std::string origin;  // empty, or the part of the game the line comes from
};

class LogSink {
public:
    virtual ~LogSink() = default;
    // `origin` names the part of the game a line comes from when its text alone does not say
    // (a bare "Success"); it is empty for most lines. Sinks that show lines to a person show it.
    virtual void Write(LogLevel level, std::string_view origin, std::string_view text) = 0;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);
    // A line whose text does not say where it comes from; the terminal shows "origin: text".
    static void Error(std::string_view origin, std::string_view text);
    static void Write(LogLevel level, std::string_view origin, std::string_view text);
    // The sinks get `text` as written; the terminal shows `shown` in its place, or nothing at all
    // when `shown` is empty (what a person asked for, like a run with web requests turned off).
    static void WriteShownAs(LogLevel level, std::string_view text, std::string_view shown);
    static void WriteShownAs(LogLevel level, std::string_view origin, std::string_view text, std::string_view shown);

    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);
    // Off by default in tests that capture; the game keeps it on.
    static void SetEchoToStderr(bool on);
    // Echo only error lines (the game without --verbose).
    static void SetEchoErrorsOnly(bool on);
    // Writes the counts of lines held back, if any, and forgets what was shown.
    static void FlushEcho();
    // How long a line shown stays folded: its repeats within it make one summary line.
    static constexpr std::chrono::seconds kFoldInterval{60};
    // Stands in for the steady clock that times the fold interval (for tests); empty means the
    // steady clock.
    static void SetEchoClock(std::function<std::chrono::steady_clock::time_point()> clock);
};

// Collects every line written while it lives.
class LogCapture : public LogSink {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(LogLevel level, std::string_view origin, std::string_view text) override;
    const std::vector<LogLine>& lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    int Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
};
