/*
 * Puts a plain level picker straight onto the given canvas, with no panel object of its own. The
 * LevelPicker component is added to the canvas's object, and the four steppers call its methods.
 * The ride button loads the play scene without passing it a level.
 */
#include "scenes/home/level_picker_panel.h"

#include "progression/level_picker.h"
#include "scenes/scene_builders.h"
#include "shell/scene_loader.h"

LevelPickerPanel BuildLevelPickerPanel(const Component* canvas, int levels) {
    auto* picker = canvas->gameObject()->AddComponent<LevelPicker>();
    picker->levels = levels;
    picker->label = UiBuild::Label(canvas, "Selection", UiAnchors::Center(), {0, 60}, {700, 60}, "", 36);
    ClickButton(canvas, "ChapterDown", UiAnchors::Center(), {-300, -20}, {120, 60}, "< Ch",
                WeakCall(picker, &LevelPicker::ChapterDown));
    ClickButton(canvas, "ChapterUp", UiAnchors::Center(), {-160, -20}, {120, 60}, "Ch >",
                WeakCall(picker, &LevelPicker::ChapterUp));
    ClickButton(canvas, "LevelDown", UiAnchors::Center(), {160, -20}, {120, 60}, "< Lv",
                WeakCall(picker, &LevelPicker::LevelDown));
    ClickButton(canvas, "LevelUp", UiAnchors::Center(), {300, -20}, {120, 60}, "Lv >",
                WeakCall(picker, &LevelPicker::LevelUp));
    Button* ride = ClickButton(canvas, "RideButton", UiAnchors::Center(), {0, -140}, {320, 90}, "Ride",
                               [] { SceneLoader::LoadScene(scene_names::kPlay); });
    // The button's action makes no check of its own, so the picker needs this pointer to control
    // whether it can be pressed.
    picker->ride = ride;
    return LevelPickerPanel{picker, ride};
}
