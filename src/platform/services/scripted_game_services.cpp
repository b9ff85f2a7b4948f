/*
 * Plays back scripted answers in place of a real service. Each call that takes a callback is
 * recorded and passes its answer to Queue, which gives it the operation's current countdown; Poll
 * counts down and delivers. Changing a delay therefore affects later calls, not those already
 * pending. No callback runs outside Poll.
 */
#include "platform/services/scripted_game_services.h"

#include <algorithm>
#include <utility>

void ScriptedGameServices::SetPage(ResponseStatus status, std::vector<ScoreEntry> scores,
                                   std::optional<ScoreEntry> playerScore) {
    // page_.id is left alone, since LoadScores fills in the id asked for.
    page_.status = status;
    page_.scores = std::move(scores);
    page_.playerScore = std::move(playerScore);
}

void ScriptedGameServices::SetDelay(Operation op, int polls) {
    // Operation's values index delays_, so an operation added to the enum needs another element
    // there.
    delays_[static_cast<int>(op)] = std::max(1, polls);
}

void ScriptedGameServices::SetDelay(int polls) {
    for (int& d : delays_) d = std::max(1, polls);
}

void ScriptedGameServices::Queue(Operation op, std::function<void()> deliver) {
    pending_.push_back({delays_[static_cast<int>(op)], std::move(deliver)});
}

// Answers carry what was scripted at the time of the call, as a real service answers the request
// it was sent.
void ScriptedGameServices::Authenticate(AuthenticateCallback done) {
    ++authenticateCalls_;
    Queue(Operation::Authenticate, [this, success = authSuccess_, status = authStatus_,
                                    done = std::move(done)] {
        // Sign-in takes effect on delivery and before the callback, which thus sees
        // IsAuthenticated true. A failed answer leaves an earlier sign-in standing.
        if (success) authenticated_ = true;
        if (done) done(success, status);
    });
}

void ScriptedGameServices::LoadScores(std::string leaderboardId, LeaderboardStart start, int rowCount,
                                      LeaderboardCollection collection, LeaderboardTimeSpan timeSpan,
                                      ScoresCallback done) {
    loadScoresCalls_.push_back({leaderboardId, start, rowCount, collection, timeSpan});
    // A copy, so that the scripted page serves later calls too.
    LeaderboardScoreData page = page_;
    page.id = std::move(leaderboardId);
    Queue(Operation::LoadScores, [page = std::move(page), done = std::move(done)]() mutable {
        if (done) done(std::move(page));
    });
}

void ScriptedGameServices::LoadUsers(std::vector<std::string> ids, UsersCallback done) {
    std::vector<UserProfile> found;
    // Matched before ids moves into the record below. Walking the profiles gives one entry per
    // profile, even when an id is asked for twice.
    for (const UserProfile& p : profiles_) {
        if (std::find(ids.begin(), ids.end(), p.id) != ids.end()) found.push_back(p);
    }
    loadUsersCalls_.push_back(std::move(ids));
    Queue(Operation::LoadUsers, [found = std::move(found), done = std::move(done)]() mutable {
        if (done) done(std::move(found));
    });
}

void ScriptedGameServices::ReportScore(int64_t score, std::string leaderboardId, ReportCallback done) {
    reportedScores_.push_back({score, std::move(leaderboardId)});
    Queue(Operation::ReportScore, [result = reportResult_, done = std::move(done)] {
        if (done) done(result);
    });
}

void ScriptedGameServices::Poll() {
    if (pending_.empty()) return;
    std::vector<Pending> waiting;
    // With a delay of 2 an answer goes from 2 to 1 on the first Poll and back into pending_, then
    // to 0 on the second and is delivered. Answers due together keep the order of their calls.
    waiting.swap(pending_);
    std::vector<std::function<void()>> due;
    for (Pending& p : waiting) {
        if (--p.pollsLeft <= 0) {
            due.push_back(std::move(p.deliver));
        } else {
            pending_.push_back(std::move(p));
        }
    }
    // What the callbacks queue lands behind the answers still waiting, for a later Poll.
    for (auto& deliver : due) deliver();
}
