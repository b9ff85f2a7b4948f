#pragma once
// The game's log: information and error lines, written exactly as the caller gives them.
// Every line goes to the installed sinks (tests read them through LogCapture) and is echoed to
// standard error. On the terminal a line that repeats the one echoed before it is held back and
// counted; the count shows as one "… repeated N times" line when a different line comes (or the
// program ends), so a check that fails every few seconds does not fill the screen.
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

    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);
    // Off by default in tests that capture; the game keeps it on.
    static void SetEchoToStderr(bool on);
    // Echo only error lines (the game without --verbose).
    static void SetEchoErrorsOnly(bool on);
    // Writes the count of lines held back, if any.
    static void FlushEcho();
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
