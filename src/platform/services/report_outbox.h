#pragma once
// Score reports that the leaderboard service has not acknowledged yet, kept in a file in the data
// folder ("leaderboard-outbox.json"). A report is written here before it is sent and removed only
// once the service has acknowledged it; its report id makes a re-send after a crash harmless, so
// every report reaches the board exactly once.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct PendingReport {
    std::string reportId;
    std::string leaderboardId;
    int64_t score = 0;
};

class ReportOutbox {
public:
    static constexpr const char* kFileName = "leaderboard-outbox.json";

    // Reads the file. A damaged one is set aside under a new name (one error line names both) and
    // the outbox starts empty; a file that cannot be read is left alone.
    explicit ReportOutbox(std::filesystem::path folder);

    // Each change is on disk when it returns true; false (with an error logged) when the file
    // could not be written, the report then being kept in memory only.
    bool Add(PendingReport report);
    bool Remove(const std::string& reportId);

    bool empty() const { return reports_.empty(); }
    const std::vector<PendingReport>& reports() const { return reports_; }
    const std::filesystem::path& file() const { return file_; }

private:
    bool Save();

    std::filesystem::path file_;
    std::vector<PendingReport> reports_;
};
