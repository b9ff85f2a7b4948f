/*
 * Holds the settings in force in one object and replaces it as a whole when a file passes every
 * check. Load walks a table of required text fields, then the two optional ones; the getters read
 * the result, and two of them let an environment variable win on each call.
 */
#include "shell/game_config.h"

#include <cstdlib>

#include "platform/device.h"
#include "platform/json.h"

namespace {
// Built on first use, so the defaults are there even if nothing was loaded. A reference handed out
// by Get stays valid and shows the new values after a later Load.
GameConfigValues& Current() {
    static GameConfigValues values;
    return values;
}

struct Field {
    const char* name;
    std::string GameConfigValues::*member;
};

// Each row ties a JSON key to the member it fills; a new required text setting needs a row here,
// or Load will not read it.
constexpr Field kFields[] = {
    {"appStoreAddress", &GameConfigValues::appStoreAddress},
    {"developerStoreName", &GameConfigValues::developerStoreName},
    {"privacyPolicyAddress", &GameConfigValues::privacyPolicyAddress},
    {"versionServerAddress", &GameConfigValues::versionServerAddress},
    {"leaderboardId", &GameConfigValues::leaderboardId},
    {"productName", &GameConfigValues::productName},
    {"packageIdentifier", &GameConfigValues::packageIdentifier},
};
}  // namespace

bool GameConfig::Load(const std::filesystem::path& path, std::string& error) {
    const std::string file = path.string();
    JsonReader r(file, error);
    const auto doc = r.ParseFile(path);
    if (!doc) return false;
    if (!doc->isObject()) {
        error = file + ": expected an object of settings at the top level";
        return false;
    }

    // All or nothing: a half-read file would mix shipped values with defaults unnoticed.
    GameConfigValues loaded;
    for (const Field& f : kFields) {
        const JsonValue* v = doc->Find(f.name);
        if (!v) {
            error = file + ": field \"" + f.name + "\" is missing";
            return false;
        }
        if (!v->isString() || v->string().empty()) {
            error = file + ": field \"" + f.name + "\" must be a non-empty text";
            return false;
        }
        loaded.*f.member = v->string();
    }
    // When the key is absent, the value is the default of the fresh object, not the one in force
    // before this Load.
    if (const JsonValue* v = doc->Find("webRequests")) {
        if (!v->isBool()) {
            error = file + ": field \"webRequests\" must be true or false";
            return false;
        }
        loaded.webRequests = v->boolean();
    }
    if (const JsonValue* v = doc->Find("leaderboardServer")) {
        // Only the type is checked: empty text is a valid choice here, unlike in the required
        // fields.
        if (!v->isString()) {
            error = file + ": field \"leaderboardServer\" must be a text (empty for the embedded board)";
            return false;
        }
        loaded.leaderboardServer = v->string();
    }
    Current() = std::move(loaded);
    return true;
}

const GameConfigValues& GameConfig::Get() { return Current(); }

void GameConfig::ApplyIdentity() { Application::SetIdentity(Current().productName, Current().packageIdentifier); }

std::string GameConfig::StoreListingAddress() {
    // The package comes from the device layer, so ApplyIdentity must run first for the configured
    // identifier to appear here.
    return Current().appStoreAddress + "/store/apps/details?id=" + Application::identifier();
}

std::string GameConfig::VersionServerAddress() {
    if (const char* env = std::getenv("CLEARROUND_VERSION_SERVER"); env && *env) return env;
    return Current().versionServerAddress;
}

std::string GameConfig::LeaderboardServer() {
    if (const char* env = std::getenv("CLEARROUND_BOARD"); env && *env) return env;
    return Current().leaderboardServer;
}

void GameConfig::ResetToDefaults() { Current() = GameConfigValues{}; }
