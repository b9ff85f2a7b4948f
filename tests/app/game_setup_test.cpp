// The game's set-up and its teardown, as a run of the app starts and ends.
#include "app/game_setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/log.h"
#include "platform/objects.h"
#include "platform/store.h"

namespace fs = std::filesystem;

namespace {
// Saves a flag as it goes, the way a panel does that remembers having been seen.
class SavesOnDisable : public Component {
public:
    void OnDisable() override {
        Store::SetInt("seen", 1);
        saved = Store::Save();
    }
    static inline bool saved = false;
};

TEST(GameSetup, AWriteMadeWhileTheGameShutsDownReachesThePlayersFile) {
    Log::SetEchoToStderr(false);
    char name[] = "/tmp/clearround-setup-XXXXXX";
    const fs::path dir = mkdtemp(name);
    {
        GameSetup::Settings s;
        s.dataDir = dir.string();
        std::string error;
        auto game = GameSetup::Create(s, error);
        ASSERT_TRUE(game) << error;
        game->Frame(1.0 / 60);
        GameObject::Create("Panel")->AddComponent<SavesOnDisable>();
        game->Frame(1.0 / 60);
        SavesOnDisable::saved = false;
    }
    EXPECT_TRUE(SavesOnDisable::saved);
    auto reopened = SettingsStore::Open(dir);
    EXPECT_EQ(reopened->GetInt("seen", 0), 1);
    fs::remove_all(dir);
    Log::SetEchoToStderr(true);
}
}  // namespace
