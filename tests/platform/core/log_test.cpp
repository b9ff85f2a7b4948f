// What the log shows on the terminal: recurring lines folded, error lines only when asked, other
// words where a caller gives them.
#include "platform/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Points stderr at a temporary file while it lives.
class StderrToFile {
public:
    StderrToFile() {
        std::fflush(stderr);
        saved_ = dup(2);
        file_ = std::tmpfile();
        dup2(fileno(file_), 2);
    }
    ~StderrToFile() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        std::fclose(file_);
    }
    std::string Text() {
        std::fflush(stderr);
        std::rewind(file_);
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) out.append(buf, n);
        return out;
    }

private:
    int saved_ = -1;
    FILE* file_ = nullptr;
};

// A clock the test moves on by hand, for the fold interval.
class EchoClock {
public:
    EchoClock() {
        Log::SetEchoClock([this] { return now_; });
    }
    ~EchoClock() { Log::SetEchoClock({}); }
    void Advance(std::chrono::milliseconds d) { now_ += d; }

private:
    std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::now();
};

// What reaches the terminal while `write` runs, the counts held back included.
template <typename F>
std::string Shown(F write, bool errorsOnly = false) {
    StderrToFile err;
    Log::SetEchoToStderr(true);
    Log::SetEchoErrorsOnly(errorsOnly);
    write();
    Log::FlushEcho();
    Log::SetEchoErrorsOnly(false);
    Log::SetEchoToStderr(false);
    return err.Text();
}

// Two lines that take turns (a failing check and the attempt before it) fold as well as one alone.
TEST(LogEcho, RecurringLinesAreFoldedEvenWithOthersBetween) {
    EchoClock clock;
    LogCapture capture;
    const std::string shown = Shown([&] {
        for (int i = 0; i < 100; ++i) {
            Log::Info("Installed Version: 123");
            Log::Error("ERROR: Couldn't connect to server");
            clock.Advance(std::chrono::milliseconds(100));
        }
        Log::Info("Online Version: 123");
    });
    EXPECT_EQ(shown,
              "Installed Version: 123\n"
              "ERROR: Couldn't connect to server\n"
              "Online Version: 123\n"
              "\u2026 repeated 99 times: Installed Version: 123\n"
              "\u2026 repeated 99 times: ERROR: Couldn't connect to server\n");
    EXPECT_EQ(capture.lines().size(), 201u) << "sinks still get every line";
}

// A check failing every 3 s for ten minutes: its line once, then one summary a minute.
TEST(LogEcho, EachIntervalGetsOneSummaryLinePerLine) {
    EchoClock clock;
    LogCapture capture;
    const std::string shown = Shown([&] {
        for (int i = 0; i < 200; ++i) {
            Log::Error("ERROR: Couldn't resolve host name");
            clock.Advance(std::chrono::seconds(3));
        }
    });
    std::string expected = "ERROR: Couldn't resolve host name\n";
    // The first minute holds 19 repeats after the line itself, each of the nine others 20.
    expected += "\u2026 repeated 19 times: ERROR: Couldn't resolve host name\n";
    for (int minute = 1; minute < 10; ++minute)
        expected += "\u2026 repeated 20 times: ERROR: Couldn't resolve host name\n";
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(capture.lines().size(), 200u);
}

// Once a line has stayed away for a whole interval it is news again, shown in full.
TEST(LogEcho, ALineThatStayedAwayIsShownAgain) {
    EchoClock clock;
    const std::string shown = Shown([&] {
        Log::Error("ERROR: a");
        clock.Advance(std::chrono::seconds(30));
        Log::Error("ERROR: a");
        clock.Advance(std::chrono::seconds(31));
        Log::Error("ERROR: b");  // a's interval is over: its count shows, the fold stays open
        clock.Advance(std::chrono::seconds(61));
        Log::Error("ERROR: c");  // nothing came in a's new interval nor in b's: both are forgotten
        Log::Error("ERROR: a");
    });
    EXPECT_EQ(shown,
              "ERROR: a\n"
              "\u2026 repeated 1 time: ERROR: a\n"
              "ERROR: b\n"
              "ERROR: c\n"
              "ERROR: a\n");
}

TEST(LogEcho, ErrorsOnlyLeavesInformationOffTheTerminal) {
    EchoClock clock;
    const std::string shown = Shown(
        [] {
            Log::Error("ERROR: a");
            Log::Info("Installed Version: 123");
            Log::Error("ERROR: a");
            Log::Info("Installed Version: 123");
            Log::Error("ERROR: b");
        },
        true);
    EXPECT_EQ(shown, "ERROR: a\nERROR: b\n\u2026 repeated 1 time: ERROR: a\n");
}

// The terminal may get a person's words for a line, or nothing; the sinks get the line as written.
TEST(LogEcho, ALineShownInOtherWordsReachesTheSinksAsWritten) {
    EchoClock clock;
    LogCapture capture;
    const std::string shown = Shown([] {
        Log::WriteShownAs(LogLevel::Error, "ERROR: Couldn't resolve host name",
                          "version check: the server cannot be reached; trying again every 3 s");
        Log::WriteShownAs(LogLevel::Error, "ERROR: Web requests are turned off in this run", "");
    });
    EXPECT_EQ(shown, "version check: the server cannot be reached; trying again every 3 s\n");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0].text, "ERROR: Couldn't resolve host name");
    EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(capture.lines()[1].text, "ERROR: Web requests are turned off in this run");
}

}  // namespace
