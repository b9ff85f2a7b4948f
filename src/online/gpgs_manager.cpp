#include "online/gpgs_manager.h"

#include <cstdint>
#include <string>

#include "online/gpgs_ids.h"
#include "platform/log.h"

bool GPGSManager::isAuthenticated() {
    const GameServicesClient* client = GameServices::Installed();
    return client && client->IsAuthenticated();
}

void GPGSManager::SignIn() {
    // Runs every time the start-up overlay closes; a player already signed in is not asked again.
    GameServicesClient* client = GameServices::Installed();
    if (client && !client->IsAuthenticated()) client->Authenticate(&GPGSManager::OnSignInResult);
}

void GPGSManager::OnSignInResult(bool success, ResponseStatus status) {
    if (success)
        Log::Error("Success");
    else
        Log::Error(std::string("error: ") + ToString(status));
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
