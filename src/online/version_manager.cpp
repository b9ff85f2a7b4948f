/*
 * Packs the installed and the published version into integers that a plain less-than can compare.
 * Instance creates the surviving object on demand, Awake registers it, and Start begins
 * CheckVersion, which loops until a request succeeds. The results stay in public fields for others
 * to poll; parsingFailed is shared by both packings, so a bad part in either makes the result
 * unreliable.
 */
#include "online/version_manager.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/web.h"
#include "shell/game_config.h"
#include "common/scene_names.h"

Ref<VersionManager> VersionManager::_instance;

namespace {
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A decimal 32-bit integer with optional white space around it and one leading sign.
bool ParsePart(std::string_view part, int32_t& out) {
    size_t begin = 0, end = part.size();
    while (begin < end && IsBlank(part[begin])) ++begin;
    while (end > begin && IsBlank(part[end - 1])) --end;
    std::string_view digits = part.substr(begin, end - begin);
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    // from_chars accepts a minus sign itself, so without this second check "+-5" would pass as -5.
    if (digits.empty() || digits[0] == '+' || digits[0] == '-') return false;
    int64_t value = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Stopping short of the end means trailing characters, so "3b" is refused rather than read as
    // 3.
    if (ec != std::errc() || p != digits.data() + digits.size()) return false;
    // Negating in 64 bits lets -2147483648 through, whose magnitude does not fit in a signed
    // 32-bit integer.
    if (negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(value);
    return true;
}
}  // namespace

VersionManager* VersionManager::Instance() {
    if (!_instance) {
        GameObject* go = GameObject::Create("VersionManager");
        Object::DontDestroyOnLoad(go);
        go->AddComponent<VersionManager>();  // its Awake takes over _instance
    }
    return _instance.get();
}

// Shifts the running value one decimal place for each readable part: "2.x.5" gives 2, stays at 2
// with parsingFailed set, then gives 25. Empty text or a trailing dot yields an empty part, which
// also fails.
int32_t VersionManager::PackVersion(std::string_view text) {
    int64_t value = 0;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
        int32_t n = 0;
        if (!ParsePart(part, n)) {
            // Nothing in this class sets it back, so one bad part keeps HasReliableInfo false even
            // after a later good answer.
            parsingFailed = true;
        } else if (const int64_t packed = value * 10 + n;
                   packed < std::numeric_limits<int32_t>::min() || packed > std::numeric_limits<int32_t>::max()) {
            // Too many places for the number: counted as unreadable rather than wrapped round.
            parsingFailed = true;
        } else {
            value = packed;
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return static_cast<int32_t>(value);
}

std::string VersionManager::VersionAddress() {
    return GameConfig::VersionServerAddress() + "/get_version.php?package=" + Application::identifier();
}

void VersionManager::LogFailure(const WebRequest& request) {
    // The log keeps the platform's words; the terminal says what failed in a player's, and says
    // nothing when web requests were turned off on purpose (--offline).
    std::string shown;
    if (Web::enabled()) {
        shown = request.isHttpError() ? "version check: the server answered with an error (" + request.error() + ")"
                                      : "version check: the server cannot be reached (" + request.error() + ")";
        char retry[48];
        std::snprintf(retry, sizeof retry, "; trying again every %g s", static_cast<double>(kRetrySeconds));
        shown += retry;
    }
    Log::WriteShownAs(LogLevel::Error, "ERROR: " + request.error(), shown);
}

void VersionManager::Awake() {
    // Repeats what Instance does, so that a component created some other way survives scene
    // changes too.
    Object::DontDestroyOnLoad(gameObject());
    _instance = this;
}

void VersionManager::Start() { StartCoroutine(CheckVersion()); }

Routine VersionManager::CheckVersion() {
    for (;;) {
        installedVersionString = Application::version();
        installedVersion = 0;
        installedVersion = PackVersion(installedVersionString);
        Log::Info("Installed Version: " + std::to_string(installedVersion));

        auto request = WebRequest::Get(VersionAddress());
        request->Send();
        co_await request;
        if (request->isNetworkError() || request->isHttpError()) {
            LogFailure(*request);
            // Lets go of the failed request before the wait instead of holding it until the next
            // attempt.
            request.reset();
            // A ride's frames allocate nothing, and the answer is only shown on the home menu:
            // the next attempt waits until the ride is over.
            do co_await WaitForSecondsRealtime{kRetrySeconds};
            while (SceneManager::activeSceneName() == scene_names::kPlay);
            continue;
        }
        const std::string& body = request->text();
        // A shorter body is not taken as a version: onlineVersionFetched stays false and the check
        // ends without a retry, since only failed requests loop.
        if (body.size() >= 2) {
            onlineVersionString = body;
            onlineVersion = PackVersion(onlineVersionString);
            onlineVersionFetched = true;
        }
        Log::Info("Online Version: " + std::to_string(onlineVersion));
        co_return;
    }
}
