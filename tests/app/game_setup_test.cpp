// The game's set-up and its teardown, as a run of the app starts and ends.
#include "app/game_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/first_scene.h"
#include "common/scene_names.h"
#include "levelplay/game_manager.h"
#include "platform/log.h"
#include "platform/objects.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "support/game_fixture.h"
#include "support/temp_folder.h"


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
    const TempFolder dir("clearround-setup");
    {
        auto game = game_test::MakeGame(dir.path());
        ASSERT_TRUE(game);
        game->Frame(1.0 / 60);
        GameObject::Create("Panel")->AddComponent<SavesOnDisable>();
        game->Frame(1.0 / 60);
        SavesOnDisable::saved = false;
    }
    EXPECT_TRUE(SavesOnDisable::saved);
    auto reopened = SettingsStore::Open(dir.path());
    EXPECT_EQ(reopened->GetInt("seen", 0), 1);
    Log::SetEchoToStderr(true);
}
// The home scene selects the next level to play when it is built; a level chosen on the command
// line comes after that and is the one ridden.
struct Choice {
    std::optional<int> chapter, level;
    int expectChapter, expectLevel;
};
class FirstScene : public ::testing::TestWithParam<Choice> {};

TEST_P(FirstScene, RidesTheLevelChosenOnTheCommandLine) {
    Log::SetEchoToStderr(false);
    const TempFolder dir("clearround-setup");
    {
        auto game = game_test::MakeGame(dir.path());
        ASSERT_TRUE(game);
        Options options;
        options.chapter = GetParam().chapter;
        options.level = GetParam().level;
        EXPECT_TRUE(OpenFirstScene(options));
        for (int i = 0; i < 60 && SceneManager::activeSceneName() != scene_names::kPlay; ++i) game->Frame(1.0 / 60);
        ASSERT_EQ(SceneManager::activeSceneName(), scene_names::kPlay);
        game->Frame(1.0 / 60);
        EXPECT_EQ(GameManager::LevelNo, GetParam().expectLevel);
        EXPECT_EQ(GameManager::ChapterNo, GetParam().expectChapter);
        ASSERT_NE(GameManager::instance, nullptr);
        EXPECT_EQ(GameManager::instance->remainingTime, game->data().courses.courses[GetParam().expectLevel - 1].time);
    }
    Log::SetEchoToStderr(true);
}

INSTANTIATE_TEST_SUITE_P(Table, FirstScene,
                         ::testing::Values(Choice{std::nullopt, 3, 1, 3}, Choice{2, 5, 2, 5}, Choice{1, 10, 1, 10}));
}  // namespace
