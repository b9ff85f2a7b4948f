#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {
using SteadyClock = std::chrono::steady_clock;

std::vector<LogSink*>& Sinks() {
    static std::vector<LogSink*> sinks;
    return sinks;
}
bool g_echo = true;
bool g_errorsOnly = false;

// What the terminal has shown lately, to fold what recurs. Each line shown opens a fold of
// Log::kFoldInterval; its repeats within the fold are counted, and when the fold ends the count is
// one summary line and a new fold begins while the line keeps coming. A fold with no repeats ends
// quietly, and the line is shown in full again the next time it comes.
class Echo {
public:
    ~Echo() { Flush(); }

    void Line(LogLevel level, std::string_view text) {
        std::lock_guard<std::mutex> lock(mutex_);
        const SteadyClock::time_point now = Now();
        EndFoldsDue(now);
        for (Fold& f : folds_) {
            if (f.level == level && f.text == text) {
                ++f.repeats;
                return;
            }
        }
        Show(text);
        // Past this many different lines a minute, the rest are shown as they come.
        if (folds_.size() < kMaxFolds) folds_.push_back({level, std::string(text), now, 0});
    }

    void Flush() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Fold& f : folds_) Summarise(f);
        folds_.clear();
        std::fflush(stderr);
    }

    void SetClock(std::function<SteadyClock::time_point()> clock) {
        std::lock_guard<std::mutex> lock(mutex_);
        clock_ = std::move(clock);
    }

private:
    struct Fold {
        LogLevel level;
        std::string text;
        SteadyClock::time_point start;  // when the fold began
        long long repeats;
    };
    static constexpr size_t kMaxFolds = 256;

    SteadyClock::time_point Now() const { return clock_ ? clock_() : SteadyClock::now(); }

    void EndFoldsDue(SteadyClock::time_point now) {
        for (size_t i = 0; i < folds_.size();) {
            Fold& f = folds_[i];
            if (now - f.start < Log::kFoldInterval) {
                ++i;
            } else if (f.repeats == 0) {
                folds_.erase(folds_.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                Summarise(f);
                f.start = now;
                f.repeats = 0;
                ++i;
            }
        }
    }

    // Whatever the program wrote to standard output goes first, so that where both reach one
    // pipe no line of the log lands inside one of the report's.
    static void Show(std::string_view text) {
        std::fflush(stdout);
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }

    // No duration: a headless run's retries come faster than the wall clock, so "20 times in 4 s"
    // beside "trying again every 3 s" would only puzzle.
    static void Summarise(const Fold& f) {
        if (f.repeats == 0) return;
        std::fflush(stdout);
        std::fprintf(stderr, "\u2026 repeated %lld %s: %.*s\n", f.repeats, f.repeats == 1 ? "time" : "times",
                     static_cast<int>(f.text.size()), f.text.data());
    }

    std::mutex mutex_;
    std::vector<Fold> folds_;
    std::function<SteadyClock::time_point()> clock_;
};
Echo& TheEcho() {
    static Echo echo;
    return echo;
}

bool Echoed(LogLevel level) { return g_echo && (!g_errorsOnly || level == LogLevel::Error); }

void EchoLine(LogLevel level, std::string_view text) {
    if (Echoed(level)) TheEcho().Line(level, text);
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Error(std::string_view origin, std::string_view text) { Write(LogLevel::Error, origin, text); }
void Log::Write(LogLevel level, std::string_view text) { Write(level, {}, text); }

void Log::Write(LogLevel level, std::string_view origin, std::string_view text) {
    if (origin.empty()) {
        EchoLine(level, text);
    } else if (Echoed(level)) {
        std::string line(origin);
        line += ": ";
        line += text;
        EchoLine(level, line);
    }
    for (LogSink* sink : Sinks()) sink->Write(level, origin, text);
}

void Log::WriteShownAs(LogLevel level, std::string_view text, std::string_view shown) {
    WriteShownAs(level, {}, text, shown);
}

void Log::WriteShownAs(LogLevel level, std::string_view origin, std::string_view text, std::string_view shown) {
    if (!shown.empty()) EchoLine(level, shown);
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
void Log::SetEchoClock(std::function<std::chrono::steady_clock::time_point()> clock) { TheEcho().SetClock(std::move(clock)); }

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
