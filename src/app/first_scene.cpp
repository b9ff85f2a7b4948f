#include "app/first_scene.h"

#include "app/menu_pilot.h"
#include "common/level_progress.h"
#include "common/scene_names.h"
#include "levelplay/game_manager.h"
#include "platform/objects.h"
#include "platform/scenes.h"
#include "shell/scene_loader.h"

bool OpenFirstScene(const Options& options) {
    SceneManager::LoadSceneNow(scene_names::kHome);
    if (options.chapter || options.level) {
        // After the home scene is built, which may select a level of its own.
        GameManager::ChapterNo = options.chapter.value_or(1);
        GameManager::LevelNo = options.level.value_or(1);
        SceneLoader::LoadScene(scene_names::kPlay);
        return true;
    }
    if (options.autopilot) {
        // From the home scene, as a player: through the panels to the next level to play.
        const LevelPosition next = LevelProgress::Next();
        auto* hands = GameObject::Create("MenuPilot")->AddComponent<MenuPilot>();
        hands->chapter = next.chapter;
        hands->level = next.level;
    }
    return false;
}
