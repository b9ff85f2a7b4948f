#pragma once
// A game-services client whose answers a test sets in advance. It records every call, and answers
// each operation after its own number of polls, so a test can hold an answer back for a while or
// let answers arrive in a different order from the calls.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gameservices.h"

class ScriptedGameServices : public GameServicesClient {
public:
    enum class Operation { Authenticate, LoadScores, LoadUsers, ReportScore };

    struct LoadScoresCall {
        std::string leaderboardId;
        LeaderboardStart start;
        int rowCount;
        LeaderboardCollection collection;
        LeaderboardTimeSpan timeSpan;
    };
    struct ReportScoreCall {
        int64_t score;
        std::string leaderboardId;
    };

    // --- the script ---
    void SetAuthenticated(bool signedIn) { authenticated_ = signedIn; }
    // What Authenticate answers; a successful answer signs the player in when it is delivered.
    void SetAuthenticateResult(bool success, ResponseStatus status) {
        authSuccess_ = success;
        authStatus_ = status;
    }
    // LoadScores answers exactly this page, whatever was asked, with the id that was asked for.
    void SetPage(ResponseStatus status, std::vector<ScoreEntry> scores,
                 std::optional<ScoreEntry> playerScore = std::nullopt);
    // LoadUsers answers those of these profiles whose id was asked for, in the order set here.
    void SetProfiles(std::vector<UserProfile> profiles) { profiles_ = std::move(profiles); }
    void SetDisplayName(std::string name) { displayName_ = std::move(name); }
    void SetReportResult(bool success) { reportResult_ = success; }
    // The answer to a call comes with the polls-th Poll after it; below 1 counts as 1, since an
    // answer never arrives inside the call.
    void SetDelay(Operation op, int polls);
    void SetDelay(int polls);  // every operation

    // --- what was called ---
    int authenticateCalls() const { return authenticateCalls_; }
    const std::vector<LoadScoresCall>& loadScoresCalls() const { return loadScoresCalls_; }
    const std::vector<std::vector<std::string>>& loadUsersCalls() const { return loadUsersCalls_; }
    const std::vector<ReportScoreCall>& reportedScores() const { return reportedScores_; }
    int pendingCompletions() const { return static_cast<int>(pending_.size()); }

    // --- GameServicesClient ---
    bool IsAuthenticated() const override { return authenticated_; }
    void Authenticate(AuthenticateCallback done) override;
    void LoadScores(std::string leaderboardId, LeaderboardStart start, int rowCount,
                    LeaderboardCollection collection, LeaderboardTimeSpan timeSpan,
                    ScoresCallback done) override;
    void LoadUsers(std::vector<std::string> ids, UsersCallback done) override;
    std::string GetUserDisplayName() const override { return displayName_; }
    void ReportScore(int64_t score, std::string leaderboardId, ReportCallback done) override;
    void Poll() override;

private:
    struct Pending {
        int pollsLeft;
        std::function<void()> deliver;
    };
    void Queue(Operation op, std::function<void()> deliver);

    bool authenticated_ = false;
    bool authSuccess_ = true;
    ResponseStatus authStatus_ = ResponseStatus::Success;
    LeaderboardScoreData page_{ResponseStatus::Success, {}, {}, std::nullopt};
    std::vector<UserProfile> profiles_;
    std::string displayName_;
    bool reportResult_ = true;
    int delays_[4] = {1, 1, 1, 1};

    int authenticateCalls_ = 0;
    std::vector<LoadScoresCall> loadScoresCalls_;
    std::vector<std::vector<std::string>> loadUsersCalls_;
    std::vector<ReportScoreCall> reportedScores_;

    std::vector<Pending> pending_;
};
