// The home menu's line about a newer version.
#include "online/update_notice.h"

#include <gtest/gtest.h>

#include "online/version_manager.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "shell/game_config.h"

namespace {

// Writes the version manager's result fields directly and lets one frame pass, so the line's
// visibility is tested without an answer from a server.
TEST(UpdateNotice, ShownOnlyWhileANewerVersionIsKnownForSure) {
    Log::SetEchoToStderr(false);
    GameConfig::ResetToDefaults();
    GameConfig::ApplyIdentity();
    VersionManager::ResetStatics();
    {
        Runtime rt;  // no web backend: every check fails at once and is retried, changing nothing here
        auto* vm = GameObject::Create("VersionManager")->AddComponent<VersionManager>();
        auto* line = GameObject::Create("Line");
        auto* notice = GameObject::Create("Menu")->AddComponent<UpdateNotice>();
        notice->notice = line;
        rt.Frame(0.02);
        EXPECT_FALSE(line->activeSelf()) << "hidden while no answer has come";

        struct Case {
            int32_t installed, online;
            bool fetched, parsingFailed, shown;
        };
        // Only the first row meets every condition. The others each break one: equal versions, an
        // answer that did not parse, no answer fetched, and an installed version newer than the
        // online one.
        const Case cases[] = {
            {123, 124, true, false, true},   {123, 123, true, false, false}, {123, 124, true, true, false},
            {123, 124, false, false, false}, {124, 123, true, false, false},
        };
        for (const Case& c : cases) {
            vm->installedVersion = c.installed;
            vm->onlineVersion = c.online;
            vm->onlineVersionFetched = c.fetched;
            vm->parsingFailed = c.parsingFailed;
            // The notice follows the fields from frame to frame: the second row has to hide the
            // line that the first one showed.
            rt.Frame(0.02);
            EXPECT_EQ(line->activeSelf(), c.shown) << c.installed << " vs " << c.online;
        }

        notice->OpenStoreListing();
        ASSERT_FALSE(Application::openedUrls().empty());
        EXPECT_EQ(Application::openedUrls().back(),
                  "https://play.google.com/store/apps/details?id=" + Application::identifier());
    }
    // Cleared once the runtime is gone, so the manager made above is not left behind in static
    // state for later tests.
    VersionManager::ResetStatics();
    Log::SetEchoToStderr(true);
}

}  // namespace
