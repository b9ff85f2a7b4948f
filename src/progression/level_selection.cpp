/*
 * Redraws every button from stored progress when enabled, then keeps one marker in step with
 * RideSelection::LevelNo, which Mark reads to find its button.
 */
#include "progression/level_selection.h"

#include "platform/ui_button.h"
#include "common/level_progress.h"
#include "common/ride_selection.h"
#include "common/scene_names.h"
#include "shell/scene_loader.h"

namespace {
void ShowChild(const Button& button, int child, bool shown) {
    const Transform& t = button.gameObject()->transform();
    if (child < t.childCount()) t.GetChild(child)->gameObject()->SetActive(shown);
}
}  // namespace

void LevelSelection::Mark(bool shown) {
    // A LevelNo outside the panel (set from outside the home scene) has no marker to move.
    const int i = RideSelection::LevelNo - 1;
    if (i >= 0 && i < static_cast<int>(levelButtons.size()) && levelButtons[static_cast<size_t>(i)])
        ShowChild(*levelButtons[static_cast<size_t>(i)], 0, shown);
}

void LevelSelection::OnEnable() {
    for (size_t i = 0; i < levelButtons.size(); ++i) {
        const bool open = LevelProgress::IsOpen(RideSelection::ChapterNo, static_cast<int>(i) + 1);
        Button& button = *levelButtons[i];
        button.interactable = open;
        // Levels are visited in ascending order, so the last write leaves the highest open one; if
        // none is open, LevelNo keeps its earlier value.
        if (open) RideSelection::LevelNo = static_cast<int>(i) + 1;
        // Clears every marker, since the selection may have changed since the panel was last open;
        // the Mark call after the loop shows just one.
        ShowChild(button, 0, false);
        ShowChild(button, 1, open);
        ShowChild(button, 2, !open);
    }
    Mark(true);
}

void LevelSelection::SetLevel(int levelNumber) {
    // The old marker must go before LevelNo changes, because Mark finds the button through it.
    Mark(false);
    RideSelection::LevelNo = levelNumber;
    Mark(true);
    SceneLoader::LoadScene(scene_names::kPlay);
}

void LevelSelection::PlayLevel() { SceneLoader::LoadScene(scene_names::kPlay); }
