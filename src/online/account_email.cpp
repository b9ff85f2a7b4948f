/*
 * Gathers feedback mail settings from a JSON file and from environment variables. FromSettings
 * starts with empty values, fills them from the file that SettingsFile names, then lets the
 * environment override them one by one.
 */
#include "online/account_email.h"

#include <cstdlib>
#include <system_error>

#include "platform/json.h"
#include "platform/log.h"

namespace fs = std::filesystem;

AccountEmail::AccountEmail(PlayConsoleAccount accountName, std::string email, std::string password,
                           std::string targetEmail, std::string serverAddress, int32_t port)
    : accountName(accountName),
      email(std::move(email)),
      password(std::move(password)),
      targetEmail(std::move(targetEmail)),
      serverAddress(std::move(serverAddress)),
      port(port) {}

namespace {
const char* Env(const char* name) {
    // A variable set to an empty string counts as unset, so it neither hides the next path nor
    // blanks a value from the file.
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}
}  // namespace

fs::path AccountEmail::SettingsFile() {
    // The first variable that is set decides the path, whether or not the file exists; a missing
    // file does not lead on to the next location.
    if (const char* path = Env("CLEARROUND_FEEDBACK_SETTINGS")) return path;
    if (const char* config = Env("XDG_CONFIG_HOME")) return fs::path(config) / "clearround" / "feedback_mail.json";
    if (const char* home = Env("HOME")) return fs::path(home) / ".config" / "clearround" / "feedback_mail.json";
    return {};
}

AccountEmail AccountEmail::FromSettings(PlayConsoleAccount account) {
    struct Field {
        const char* env;
        const char* key;
        std::string AccountEmail::*member;
    };
    // Both passes walk this one table, so a new text setting needs only a row here and its member.
    static const Field kFields[] = {
        {"CLEARROUND_FEEDBACK_EMAIL", "email", &AccountEmail::email},
        {"CLEARROUND_FEEDBACK_PASSWORD", "password", &AccountEmail::password},
        {"CLEARROUND_FEEDBACK_TARGET", "targetEmail", &AccountEmail::targetEmail},
        {"CLEARROUND_FEEDBACK_SERVER", "serverAddress", &AccountEmail::serverAddress},
    };
    AccountEmail out(account, {}, {}, {}, {}, kSubmissionPort);

    const fs::path file = SettingsFile();
    std::error_code ec;
    // With the error code, a failed lookup returns false instead of throwing, and the file is
    // treated as absent.
    if (!file.empty() && fs::exists(file, ec)) {
        std::string error;
        JsonReader reader(file.string(), error);
        const auto doc = reader.ParseFile(file);
        if (!doc || !doc->isObject()) {
            // The parser's own message may quote the text it choked on, a password perhaps: only
            // the file is named.
            Log::Error("ERROR: " + file.string() +
                       ": not a JSON object of feedback mail settings; its values are not used");
        } else {
            for (const Field& f : kFields)
                if (const JsonValue* v = doc->Find(f.key); v && v->isString()) out.*f.member = v->string();
        }
    }
    // This pass must come after the file for the environment to win; it also runs when the file
    // was rejected.
    for (const Field& f : kFields)
        if (const char* v = Env(f.env)) out.*f.member = v;
    return out;
}
