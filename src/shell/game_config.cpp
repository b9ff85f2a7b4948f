#include "shell/game_config.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/device.h"

namespace {
GameConfigValues& Current() {
    static GameConfigValues values;
    return values;
}

struct Field {
    const char* name;
    std::string GameConfigValues::*member;
};

constexpr Field kFields[] = {
    {"appStoreAddress", &GameConfigValues::appStoreAddress},
    {"developerStoreName", &GameConfigValues::developerStoreName},
    {"privacyPolicyAddress", &GameConfigValues::privacyPolicyAddress},
    {"versionServerAddress", &GameConfigValues::versionServerAddress},
    {"leaderboardId", &GameConfigValues::leaderboardId},
    {"feedbackMailAccount", &GameConfigValues::feedbackMailAccount},
    {"productName", &GameConfigValues::productName},
    {"packageIdentifier", &GameConfigValues::packageIdentifier},
};
}  // namespace

bool GameConfig::Load(const std::filesystem::path& path, std::string& error) {
    const std::string file = path.string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = file + ": cannot be opened";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();

    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        error = file + ": not valid JSON (" + e.what() + ")";
        return false;
    }
    if (!doc.is_object()) {
        error = file + ": expected an object of settings at the top level";
        return false;
    }

    // All or nothing: a half-read file would mix shipped values with defaults unnoticed.
    GameConfigValues loaded;
    for (const Field& f : kFields) {
        auto it = doc.find(f.name);
        if (it == doc.end()) {
            error = file + ": field \"" + f.name + "\" is missing";
            return false;
        }
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            error = file + ": field \"" + f.name + "\" must be a non-empty text";
            return false;
        }
        loaded.*f.member = it->get<std::string>();
    }
    Current() = std::move(loaded);
    return true;
}

const GameConfigValues& GameConfig::Get() { return Current(); }

void GameConfig::ApplyIdentity() { Application::SetIdentity(Current().productName, Current().packageIdentifier); }

std::string GameConfig::StoreListingAddress() {
    return Current().appStoreAddress + "/store/apps/details?id=" + Application::identifier();
}

void GameConfig::ResetToDefaults() { Current() = GameConfigValues{}; }
