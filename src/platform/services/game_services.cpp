/*
 * Holds the one installed game-services client and turns statuses and score pages into text. Until
 * Install is given a client, and again after Install(nullptr), Installed returns g_none, whose
 * answers are refusals or empty results. Those answers come late on purpose: a call stores its
 * callback in due_, and the next Poll runs it. Without a Poll no callback comes at all.
 */
#include "platform/gameservices.h"

namespace {

// What stands in while no client is installed: nobody can sign in, so every call answers as the
// interface says it does for nobody signed in, at the next poll. Callers never test for a client.
class NoGameServices : public GameServicesClient {
public:
    bool IsAuthenticated() const override { return false; }
    void Authenticate(AuthenticateCallback done) override {
        Answer([done = std::move(done)] {
            if (done) done(false, ResponseStatus::NotAuthorized);
        });
    }
    void LoadScores(std::string leaderboardId, LeaderboardStart, int, LeaderboardCollection, LeaderboardTimeSpan,
                    ScoresCallback done) override {
        // Mutable so that the id can be moved into the answer, which is possible because each
        // stored answer runs once.
        Answer([id = std::move(leaderboardId), done = std::move(done)]() mutable {
            if (done) done(LeaderboardScoreData{ResponseStatus::NotAuthorized, std::move(id), {}, std::nullopt});
        });
    }
    void LoadUsers(std::vector<std::string>, UsersCallback done) override {
        Answer([done = std::move(done)] {
            if (done) done({});
        });
    }
    std::string GetUserDisplayName() const override { return {}; }
    void ReportScore(int64_t, std::string, ReportCallback done) override {
        Answer([done = std::move(done)] {
            if (done) done(false);
        });
    }
    void Poll() override {
        // The list is swapped out before it runs, so a callback that makes another call adds to
        // the emptied due_ and is answered by the next Poll, not by this loop.
        std::vector<std::function<void()>> due;
        due.swap(due_);
        for (auto& answer : due) answer();
    }

private:
    void Answer(std::function<void()> answer) { due_.push_back(std::move(answer)); }
    std::vector<std::function<void()>> due_;
};

NoGameServices g_none;
// Not owned: whoever installs a client keeps it alive until another one, or null, is installed.
GameServicesClient* g_installed = &g_none;

// For rank 3, user u1 and value 1,200 this appends "#3 u1 1,200".
void AppendEntry(std::string& out, const ScoreEntry& e) {
    out += '#';
    out += std::to_string(e.rank);
    out += ' ';
    out += e.userID;
    out += ' ';
    out += e.formattedValue;
}
}  // namespace

const char* ToString(ResponseStatus status) {
    switch (status) {
        case ResponseStatus::Success: return "Success";
        case ResponseStatus::SuccessWithStale: return "SuccessWithStale";
        case ResponseStatus::NotAuthorized: return "NotAuthorized";
        case ResponseStatus::Timeout: return "Timeout";
        case ResponseStatus::VersionUpdateRequired: return "VersionUpdateRequired";
        case ResponseStatus::InternalError: return "InternalError";
        case ResponseStatus::NetworkError: return "NetworkError";
    }
    // Reached by a value that has no case above.
    return "Unknown";
}

std::string LeaderboardScoreData::ToString() const {
    // The leading :: is needed, since inside this member the plain name ToString finds the member
    // itself.
    std::string out = "Leaderboard '" + id + "' " + ::ToString(status) + ": " +
                      std::to_string(scores.size()) + " scores [";
    for (size_t i = 0; i < scores.size(); ++i) {
        if (i > 0) out += ", ";
        AppendEntry(out, scores[i]);
    }
    out += "], player: ";
    if (playerScore) {
        AppendEntry(out, *playerScore);
    } else {
        out += "none";
    }
    return out;
}

void GameServices::Install(GameServicesClient* client) { g_installed = client ? client : &g_none; }
GameServicesClient* GameServices::Installed() { return g_installed; }
