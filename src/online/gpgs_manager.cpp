#include "online/gpgs_manager.h"

#include <cstdint>
#include <string>

#include "online/gpgs_ids.h"
#include "online/score_item.h"
#include "platform/log.h"
#include "platform/ui_text.h"
#include "platform/web.h"

bool GPGSManager::isAuthenticated() {
    return GameServices::Installed()->IsAuthenticated();
}

void GPGSManager::SignIn() {
    // Runs every time the start-up overlay closes; a player already signed in is not asked again.
    GameServicesClient* client = GameServices::Installed();
    if (!client->IsAuthenticated()) client->Authenticate(&GPGSManager::OnSignInResult);
}

void GPGSManager::OnSignInResult(bool success, ResponseStatus status) {
    // Error level, as the handler always wrote; the origin tells a terminal reader what succeeded.
    if (success) {
        Log::Error(kSignInOrigin, "Success");
    } else if (status == ResponseStatus::NetworkError && !Web::enabled()) {
        // Web requests turned off on purpose (--offline): the log keeps the line, the terminal
        // does not tell the player what they chose themselves.
        Log::WriteShownAs(LogLevel::Error, kSignInOrigin, std::string("error: ") + ToString(status), "");
    } else {
        Log::Error(kSignInOrigin, std::string("error: ") + ToString(status));
    }
}

void GPGSManager::PostScore(int score, ServerResponse response) {
    // An empty response would throw when called; it simply means nobody waits for the answer.
    if (!isAuthenticated()) {
        if (response) response(false);
        return;
    }
    GameServices::Installed()->ReportScore(static_cast<std::int64_t>(score), GPGSIds::leaderboard_high_score(),
                                           [response = std::move(response)](bool success) {
                                               if (response) response(success);
                                           });
}

void GPGSManager::Start() {
    for (const Ref<ScoreItem>& row : scoreItems) {
        if (!row) continue;
        if (row->nameLabel) row->nameLabel->text.clear();
        if (row->scoreLabel) row->scoreLabel->text.clear();
    }
}

void GPGSManager::OnEnable() {
    if (isAuthenticated()) LoadScores();
}

void GPGSManager::LoadScores() {
    GameServicesClient* client = GameServices::Installed();
    // The answer may come after the panel is gone with its scene.
    client->LoadScores(GPGSIds::leaderboard_high_score(), LeaderboardStart::TopScores, kRows,
                       LeaderboardCollection::Public, LeaderboardTimeSpan::AllTime,
                       [self = Ref<GPGSManager>(this)](LeaderboardScoreData data) {
                           Log::Info(data.ToString());
                           if (!self || data.status != ResponseStatus::Success) return;
                           self->LoadUsersAndDisplay(std::move(data));
                       });
}

void GPGSManager::LoadUsersAndDisplay(LeaderboardScoreData data) {
    GameServicesClient* client = GameServices::Installed();
    std::vector<std::string> ids;
    ids.reserve(data.scores.size());
    for (const ScoreEntry& s : data.scores) ids.push_back(s.userID);
    client->LoadUsers(std::move(ids), [self = Ref<GPGSManager>(this), data = std::move(data)](
                                          std::vector<UserProfile> users) {
        if (self) self->Display(data, users);
    });
}

void GPGSManager::Display(const LeaderboardScoreData& data, const std::vector<UserProfile>& users) {
    for (const ScoreEntry& score : data.scores) {
        const std::optional<UserProfile> user = FindUser(users, score.userID);
        // Rows are addressed by rank; a rank the panel has no row for is left out.
        const int row = score.rank - 1;
        if (row < 0 || row >= static_cast<int>(scoreItems.size()) || !scoreItems[static_cast<size_t>(row)]) continue;
        ScoreItem& item = *scoreItems[static_cast<size_t>(row)];
        if (item.nameLabel) item.nameLabel->text = user ? user->userName : kUnknownPlayer;
        if (item.scoreLabel) item.scoreLabel->text = score.formattedValue;
    }
    if (yourIdLabel) yourIdLabel->text = GameServices::Installed()->GetUserDisplayName();
    if (yourScoreLabel) yourScoreLabel->text = data.playerScore ? data.playerScore->formattedValue : kNoOwnScore;
}

std::optional<UserProfile> GPGSManager::FindUser(const std::vector<UserProfile>& users, const std::string& userID) {
    for (const UserProfile& u : users)
        if (u.id == userID) return u;
    return std::nullopt;
}
