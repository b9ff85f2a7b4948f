#include "platform/log.h"

#include <algorithm>
#include <cstdio>

namespace {
std::vector<LogSink*>& Sinks() {
    static std::vector<LogSink*> sinks;
    return sinks;
}
bool g_echo = true;
bool g_errorsOnly = false;

// What the terminal saw last, to fold repeats.
struct Echo {
    std::string last;
    LogLevel level = LogLevel::Info;
    long long heldBack = 0;
    void Flush() {
        if (heldBack > 0) std::fprintf(stderr, "\u2026 repeated %lld times\n", heldBack);
        heldBack = 0;
    }
    ~Echo() { Flush(); }
};
Echo& TheEcho() {
    static Echo echo;
    return echo;
}

void EchoLine(LogLevel level, std::string_view text) {
    Echo& e = TheEcho();
    if (level == e.level && text == e.last) {
        ++e.heldBack;
        return;
    }
    e.Flush();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    e.last.assign(text);
    e.level = level;
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Error(std::string_view origin, std::string_view text) { Write(LogLevel::Error, origin, text); }
void Log::Write(LogLevel level, std::string_view text) { Write(level, {}, text); }

void Log::Write(LogLevel level, std::string_view origin, std::string_view text) {
    if (g_echo && (!g_errorsOnly || level == LogLevel::Error)) {
        if (origin.empty()) {
            EchoLine(level, text);
        } else {
            std::string line(origin);
            line += ": ";
            line += text;
            EchoLine(level, line);
        }
    }
    for (LogSink* sink : Sinks()) sink->Write(level, origin, text);
}

void Log::AddSink(LogSink* sink) { Sinks().push_back(sink); }
void Log::RemoveSink(LogSink* sink) {
    auto& s = Sinks();
    s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}
void Log::SetEchoToStderr(bool on) { g_echo = on; }
void Log::SetEchoErrorsOnly(bool on) { g_errorsOnly = on; }
void Log::FlushEcho() { TheEcho().Flush(); }

LogCapture::LogCapture() { Log::AddSink(this); }
LogCapture::~LogCapture() { Log::RemoveSink(this); }
void LogCapture::Write(LogLevel level, std::string_view origin, std::string_view text) {
    lines_.push_back({level, std::string(text), std::string(origin)});
}
bool LogCapture::Contains(std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}
int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}
