#pragma once
// Finds out whether a newer version of the game has been published: on its first frame it packs
// the installed version into a number, asks the version server for the published one, and keeps
// both. While the server cannot be reached it asks again 3 s of real time after each failure,
// without end, except during a ride, whose frames it leaves alone: the attempt due then is made
// after the ride, in the next 3 s. Its object survives every scene change.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/coroutine.h"
#include "platform/objects.h"

class WebRequest;

class VersionManager : public Component {
public:
    std::string installedVersionString;
    std::string onlineVersionString;
    int32_t installedVersion = 0;
    int32_t onlineVersion = 0;
    bool parsingFailed = false;
    bool onlineVersionFetched = false;

    static constexpr float kRetrySeconds = 3.0f;

    bool HasReliableInfo() const { return onlineVersionFetched && !parsingFailed; }
    // Compares the packed numbers whatever HasReliableInfo says; false until an answer arrived.
    bool UpdateAvailable() const { return installedVersion < onlineVersion; }

    // The current instance; made (on a new object that survives scene changes) when there is none.
    static VersionManager* Instance();

    // Packs a dotted version into a number: each part is one decimal place (1.2.3 is 123, 1.10 is
    // 20). A part that is not a number sets parsingFailed and adds nothing.
    int32_t PackVersion(std::string_view text);
    // The endpoint asked: server + "/get_version.php?package=" + the package identifier.
    static std::string VersionAddress();

    // A new launch of the app: no instance.
    static void ResetStatics() { _instance.reset(); }

    void Awake() override;
    void Start() override;

private:
    Routine CheckVersion();
    void LogFailure(const WebRequest& request);
    static Ref<VersionManager> _instance;
};
