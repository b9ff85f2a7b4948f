#pragma once
// The values the game ships with in data/config.json: store addresses, the version server, the
// leaderboard identifier and the app's identity. The feedback mail account is not among them: its
// values are the machine's own (online/account_email.h). Until a file loads, and
// whenever one fails to, the built-in defaults below are in force, so the game always has a value.
#include <filesystem>
#include <string>

struct GameConfigValues {
    std::string appStoreAddress = "https://play.google.com";
    std::string developerStoreName = "Clear Round Studio";
    std::string privacyPolicyAddress = "https://clearround.example.com/privacy";
    std::string versionServerAddress = "https://clearround.example.com/api";
    std::string leaderboardId = "CgkIcr0und0001EAIQ";
    std::string productName = "Clear Round";
    std::string packageIdentifier = "com.clearround.game";
    // Optional in the file: false keeps the game off the network (as --offline does).
    bool webRequests = true;
    // Optional in the file: the address of a shared leaderboard service ("http://host:port");
    // empty keeps the embedded board of this machine.
    std::string leaderboardServer;
};

class GameConfig {
public:
    static constexpr const char* kFileName = "config.json";

    // Reads every field from the file. On any fault (missing or unreadable file, bad JSON, a field
    // missing, of the wrong kind or empty) it returns false with one line in `error` naming the file
    // and the field, and the values in force stay as they were.
    static bool Load(const std::filesystem::path& path, std::string& error);
    static const GameConfigValues& Get();
    // Hands the product name and package identifier to the device layer.
    static void ApplyIdentity();
    // The store listing page of this app: app store address + "/store/apps/details?id=" + package.
    static std::string StoreListingAddress();
    // The version server's base address: $CLEARROUND_VERSION_SERVER when set and not empty, else
    // the configured one.
    static std::string VersionServerAddress();
    // The shared leaderboard's address: $CLEARROUND_BOARD when set and not empty, else the
    // configured one; empty means the embedded board.
    static std::string LeaderboardServer();

    static void ResetToDefaults();
};
