// A new player's first evening, by taps alone, through the real scenes: the start-up overlay, the
// tutorial, the stable, chapter 1, level 1 ridden and won, Next onto level 2, a rider too dear, more
// rides, the rider bought, a setting changed; then the real game started again on the same data
// folder, which still knows all of it. Also the command line's refusal of a locked level.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/game_setup.h"
#include "app/ride_report.h"
#include "common/level_progress.h"
#include "common/stored_keys.h"
#include "levelplay/game_manager.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "platform/ui_input.h"
#include "platform/ui_rect_transform.h"
#include "support/game_process.h"
#include "progression/cash_bank.h"
#include "progression/rider_selection.h"
#include "support/game_process.h"
#include "common/stored_keys.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {
using game_test::GameBinary;
using game_test::GameRun;
GameRun Clearround(const std::string& args) { return game_test::RunGameBinary(args); }

GameObject* FindIn(const Transform& t, const std::string& name) {
    for (Transform* c : t.children()) {
        if (c->gameObject()->name() == name) return c->gameObject();
        if (GameObject* g = FindIn(*c, name)) return g;
    }
    return nullptr;
}

class PlayerJourney : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(GameBinary())) GTEST_SKIP() << "the game executable is not built beside the tests";
        Log::SetEchoToStderr(false);
    }
    void TearDown() override {
        game.reset();
        Log::SetEchoToStderr(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) game->Frame(RideReport::kFrameTime);
    }
    static GameObject* In(const std::string& panel, const std::string& name) {
        GameObject* p = SceneManager::activeScene()->Find(panel);
        return p && p->activeInHierarchy() ? FindIn(p->transform(), name) : nullptr;
    }
    static bool Shown(const std::string& panel) {
        GameObject* p = SceneManager::activeScene()->Find(panel);
        return p && p->activeInHierarchy();
    }
    void Tap(const std::string& panel, const std::string& name) {
        GameObject* go = In(panel, name);
        ASSERT_TRUE(go && go->activeInHierarchy()) << panel << "/" << name << " is not on screen";
        UiInput::TapOn(game->input, *go->GetComponent<RectTransform>());
        Frames(24);  // a look at what the tap brought, longer than a double click
    }
    RideResult Ride(int chapter, int level) {
        RideOptions o;
        o.throughMenu = true;
        std::string error;
        auto r = RideReport::Ride(*game, chapter, level, o, error);
        EXPECT_TRUE(r) << error;
        return r.value_or(RideResult{});
    }

    TempFolder temp_{"clearround-journey"};
    const fs::path folder = temp_.path();
    std::unique_ptr<GameSetup> game;
};

TEST_F(PlayerJourney, FromFirstLaunchToABoughtRiderAndBackAgain) {
    GameSetup::Settings s;
    s.dataDir = folder.string();
    std::string error;
    game = GameSetup::Create(s, error);
    ASSERT_TRUE(game) << error;
    ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));

    // The overlay, then the tutorial; closed, then Play, the stable, chapter 1 and level 1.
    Frames(10);
    EXPECT_TRUE(Shown("StartupOverlay"));
    const RideResult first = Ride(1, 1);
    ASSERT_TRUE(first.completed);
    EXPECT_TRUE(game->store().HasKey(StoredKeys::kTutorial));
    EXPECT_EQ(first.rider, "Ada");

    // Next opens the level panel on the new level.
    Tap("LevelCompletePanel", "NextButton");
    for (int i = 0; i < 30 && SceneManager::activeSceneName() != "Home"; ++i) Frames(1);
    ASSERT_TRUE(Shown("LevelPanel"));
    EXPECT_EQ(GameManager::LevelNo, 2);
    EXPECT_TRUE(In("Level2", "Selected")->activeSelf());

    // Back to the riders: the second costs more than one ride pays.
    Tap("LevelPanel", "BackButton");
    Tap("ChapterPanel", "BackButton");
    Tap("RiderPanel", "NextButton");
    ASSERT_LT(CashBank::AccountBalance(), 1500);
    Tap("RiderPanel", "BuyButton");
    EXPECT_TRUE(Shown("NotEnoughCashDialog"));
    Tap("NotEnoughCashDialog", "CloseButton");
    EXPECT_FALSE(game->store().HasKey("Rider1"));
    Tap("RiderPanel", "PreviousButton");

    // More rides, each chosen on the menu, until the price is earned.
    int level = 2;
    while (CashBank::AccountBalance() < 1500 && level <= 10) {
        const RideResult r = Ride(1, level);
        ASSERT_TRUE(r.completed) << "level " << level;
        ++level;
    }
    ASSERT_GE(CashBank::AccountBalance(), 1500);
    const int before = CashBank::AccountBalance();
    Tap("LevelCompletePanel", "HomeButton");
    for (int i = 0; i < 30 && SceneManager::activeSceneName() != "Home"; ++i) Frames(1);
    Tap("MainMenu", "PlayButton");
    Tap("HorsePanel", "ChooseButton");
    Tap("RiderPanel", "NextButton");
    Tap("RiderPanel", "BuyButton");
    EXPECT_EQ(CashBank::AccountBalance(), before - 1500);
    EXPECT_TRUE(In("RiderPanel", "ChooseButton")->activeInHierarchy()) << "bought: the rider can ride";
    Tap("RiderPanel", "BackButton");
    Tap("HorsePanel", "BackButton");
    // A setting: the graphics to high.
    Tap("MainMenu", "SettingsButton");
    Tap("SettingsPanel", "Quality High");
    Tap("SettingsPanel", "CloseButton");
    const int won = LevelProgress::Won();
    const int cash = CashBank::AccountBalance();
    game.reset();  // the app closes

    // The real game, started again on the same folder, rides on from there.
    const GameRun again = Clearround("--headless --offline --frames 1 --data-dir '" + folder.string() + "'");
    EXPECT_NE(again.out.find("Player: " + std::to_string(won) + " of 30 levels won, cash " + std::to_string(cash)),
              std::string::npos)
        << again.out;
    EXPECT_NE(again.out.find("riders owned  Ada, Rafael"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("tutorial      seen"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("graphics high"), std::string::npos) << again.out;
}

TEST_F(PlayerJourney, ALockedLevelFromTheCommandLineSaysWhichIsOpenAndExitsWithTwo) {
    const GameRun r = Clearround("--headless --offline --chapter 2 --level 3 --data-dir '" + folder.string() + "'");
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find("Chapter 2 is locked"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("chapter 1, level 1"), std::string::npos) << r.out;
    const GameRun level = Clearround("--headless --offline --level 4 --data-dir '" + folder.string() + "'");
    EXPECT_EQ(level.exitCode, 2) << level.out;
    EXPECT_NE(level.out.find("Chapter 1, level 4 is locked"), std::string::npos) << level.out;
}

}  // namespace
