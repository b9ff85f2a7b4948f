#pragma once
// What the tests of the whole game share: a game set up on a data folder as the app sets one up,
// and objects of the running scene found by a "Panel/Child" path (several panels have a
// "HomeButton").
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/game_setup.h"
#include "platform/log.h"
#include "platform/objects.h"
#include "platform/scenes.h"
#include "platform/ui_rect_transform.h"
#include "support/temp_folder.h"

namespace game_test {

inline std::unique_ptr<GameSetup> MakeGame(const std::filesystem::path& dataDir, int width = 1280, int height = 720,
                                           std::optional<std::filesystem::path> gameData = std::nullopt) {
    GameSetup::Settings s;
    s.dataDir = dataDir.string();
    s.screenWidth = width;
    s.screenHeight = height;
    if (gameData) s.gameDataDir = gameData->string();
    std::string error;
    auto game = GameSetup::Create(s, error);
    EXPECT_TRUE(game) << error;
    return game;
}

// A test's game on a folder of its own, started on the home scene with its log kept off the
// terminal; Frames steps it at 60 frames a second. `Base` is ::testing::Test or a TestWithParam.
template <class Base>
class HomeSceneTest : public Base {
protected:
    explicit HomeSceneTest(const char* tag) : data_(tag) {}
    void SetUp() override { StartGame(); }
    void TearDown() override {
        game_.reset();
        Log::SetEchoToStderr(true);
    }
    void StartGame(int width = 1280, int height = 720) {
        Log::SetEchoToStderr(false);
        game_ = MakeGame(data_.path(), width, height);
        ASSERT_TRUE(game_);
        ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) game_->Frame(1.0 / 60.0);
    }

    TempFolder data_;
    std::unique_ptr<GameSetup> game_;
};

// "Name" is an object of the active scene; "Name/Child" a direct child of that object.
inline GameObject* FindPath(const std::string& path) {
    Scene* scene = SceneManager::activeScene();
    if (!scene) return nullptr;
    const size_t slash = path.find('/');
    GameObject* go = scene->Find(path.substr(0, slash));
    if (!go || slash == std::string::npos) return go;
    Transform* child = go->transform().Find(path.substr(slash + 1));
    return child ? child->gameObject() : nullptr;
}

// The screen rectangle of such an object; a missing one fails the test and gives an empty rect.
inline Rect ScreenRectOf(const std::string& path) {
    GameObject* go = FindPath(path);
    EXPECT_NE(go, nullptr) << path;
    RectTransform* rect = go ? go->GetComponent<RectTransform>() : nullptr;
    return rect ? rect->screenRect() : Rect{};
}

}  // namespace game_test
