#pragma once
// The settings of a feedback mail account. The values are the player's machine's business: they
// come from the environment or from a settings file outside the game's folders, never from the
// game's own files, and are never written to the log, the settings store or the screen.
//
//   CLEARROUND_FEEDBACK_EMAIL, CLEARROUND_FEEDBACK_PASSWORD, CLEARROUND_FEEDBACK_TARGET,
//   CLEARROUND_FEEDBACK_SERVER
// or, for those not set, the JSON object {"email", "password", "targetEmail", "serverAddress"} in
// $CLEARROUND_FEEDBACK_SETTINGS, else $XDG_CONFIG_HOME/clearround/feedback_mail.json, else
// ~/.config/clearround/feedback_mail.json. Missing values are empty.
#include <cstdint>
#include <filesystem>
#include <string>

#include "online/play_console_account.h"

struct AccountEmail {
    static constexpr int32_t kSubmissionPort = 587;

    PlayConsoleAccount accountName = PlayConsoleAccount::PellardAccount;
    std::string email;
    std::string password;
    std::string targetEmail;
    std::string serverAddress;
    int32_t port = kSubmissionPort;

    AccountEmail() = default;
    AccountEmail(PlayConsoleAccount accountName, std::string email, std::string password, std::string targetEmail,
                 std::string serverAddress, int32_t port);

    // The account's settings as this machine gives them; the port is always kSubmissionPort. A
    // settings file that cannot be read is named in one error line (without any of its values).
    static AccountEmail FromSettings(PlayConsoleAccount account);
    static std::filesystem::path SettingsFile();
};
