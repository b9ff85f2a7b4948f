// What the log shows on the terminal: repeated lines folded, error lines only when asked.
#include "platform/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

TEST(LogEcho, RepeatedLinesAreFoldedIntoOneCount) {
    LogCapture capture;
    std::string shown;
    {
        StderrToFile err;
        Log::SetEchoToStderr(true);
        for (int i = 0; i < 100; ++i) Log::Error("ERROR: Couldn't connect to server");
        Log::Error("ERROR: HTTP/1.1 404 Not Found");
        Log::Error("ERROR: HTTP/1.1 404 Not Found");
        Log::Info("Online Version: 123");
        Log::FlushEcho();
        shown = err.Text();
        Log::SetEchoToStderr(false);
    }
    EXPECT_EQ(shown,
              "ERROR: Couldn't connect to server\n"
              "\u2026 repeated 99 times\n"
              "ERROR: HTTP/1.1 404 Not Found\n"
              "\u2026 repeated 1 times\n"
              "Online Version: 123\n");
    EXPECT_EQ(capture.lines().size(), 103u) << "sinks still get every line";
}

TEST(LogEcho, ErrorsOnlyLeavesInformationOffTheTerminal) {
    std::string shown;
    {
        StderrToFile err;
        Log::SetEchoToStderr(true);
        Log::SetEchoErrorsOnly(true);
        Log::Error("ERROR: a");
        Log::Info("Installed Version: 123");
        Log::Error("ERROR: a");
        Log::Info("Installed Version: 123");
        Log::Error("ERROR: b");
        Log::FlushEcho();
        shown = err.Text();
        Log::SetEchoErrorsOnly(false);
        Log::SetEchoToStderr(false);
    }
    EXPECT_EQ(shown, "ERROR: a\n\u2026 repeated 1 times\nERROR: b\n");
}

}  // namespace
