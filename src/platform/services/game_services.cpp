#include "platform/gameservices.h"

namespace {
GameServicesClient* g_installed = nullptr;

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
    return "Unknown";
}

std::string LeaderboardScoreData::ToString() const {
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

void GameServices::Install(GameServicesClient* client) { g_installed = client; }
GameServicesClient* GameServices::Installed() { return g_installed; }
