// "Home": a plain menu that picks a chapter and one of its open levels and rides it.
#include <algorithm>
#include <memory>
#include <string>

#include "levelplay/game_manager.h"
#include "platform/store.h"
#include "progression/home_camera.h"
#include "progression/stored_keys.h"
#include "scenes/game_scenes.h"
#include "scenes/key_shortcuts.h"
#include "scenes/scene_builders.h"
#include "shell/scene_loader.h"

namespace {
constexpr int kChapters = 3;

bool IsOpen(int chapter, int level) {
    const int progress = level + 10 * chapter - 10;
    return progress <= Store::GetInt(StoredKeys::kLevelsPlayed, StoredKeys::kLevelsPlayedDefault) + 1;
}

// What the picker shows and whether the ride button may be pressed.
struct Picker {
    Ref<Text> label;
    Ref<Button> ride;
    int levels = 1;

    void Clamp() {
        GameManager::ChapterNo = std::clamp(GameManager::ChapterNo, 1, kChapters);
        GameManager::LevelNo = std::clamp(GameManager::LevelNo, 1, levels);
    }
    void Refresh() {
        Clamp();
        const bool open = IsOpen(GameManager::ChapterNo, GameManager::LevelNo);
        if (label)
            label->text = "Chapter " + std::to_string(GameManager::ChapterNo) + "   Level " +
                          std::to_string(GameManager::LevelNo) + (open ? "" : "   (locked)");
        if (ride) ride->interactable = open;
    }
};
}  // namespace

void BuildHomeScene(Scene& scene, const GameData& data) {
    BuildAudioManager(scene);

    Canvas* canvas = UiBuild::Canvas("HomeCanvas");
    UiBuild::Panel(canvas, "Background", UiAnchors::Stretch(), {0, 0}, {0, 0}, Color(0.2f, 0.42f, 0.25f, 1),
                   "home_background");
    UiBuild::Label(canvas, "Title", UiAnchors::Top(), {0, -90}, {900, 100}, "Clear Round", 72);

    auto picker = std::make_shared<Picker>();
    picker->levels = std::min<int>(10, static_cast<int>(data.courses.courses.size()));
    picker->label = UiBuild::Label(canvas, "Selection", UiAnchors::Center(), {0, 60}, {700, 60}, "", 36);

    auto step = [picker](int* value, int by) {
        return [picker, value, by] {
            *value += by;
            picker->Refresh();
        };
    };
    ClickButton(canvas, "ChapterDown", UiAnchors::Center(), {-300, -20}, {120, 60}, "< Ch", step(&GameManager::ChapterNo, -1));
    ClickButton(canvas, "ChapterUp", UiAnchors::Center(), {-160, -20}, {120, 60}, "Ch >", step(&GameManager::ChapterNo, 1));
    ClickButton(canvas, "LevelDown", UiAnchors::Center(), {160, -20}, {120, 60}, "< Lv", step(&GameManager::LevelNo, -1));
    ClickButton(canvas, "LevelUp", UiAnchors::Center(), {300, -20}, {120, 60}, "Lv >", step(&GameManager::LevelNo, 1));
    picker->ride = ClickButton(canvas, "RideButton", UiAnchors::Center(), {0, -140}, {320, 90}, "Ride",
                               [] { SceneLoader::LoadScene(scene_names::kPlay); });
    // Return rides, as the Ride button does.
    canvas->gameObject()->AddComponent<KeyShortcuts>()->Bind(KeyCode::Return, {picker->ride});
    // Like the level panel of the stable, the menu opens on the next level to play: the highest
    // open one of the chapter (a "next level" from the ride lands here as well).
    HomeCamera::selectLevel = false;
    picker->Clamp();
    for (int level = 1; level <= picker->levels; ++level)
        if (IsOpen(GameManager::ChapterNo, level)) GameManager::LevelNo = level;
    picker->Refresh();
    (void)scene;
}
