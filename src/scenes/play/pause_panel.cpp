/*
 * Lays a title and four buttons over a dimmed backdrop and gives the panel's object to the GameUI,
 * whose methods answer Resume, Restart and Home.
 */
#include "scenes/play/pause_panel.h"

#include "levelplay/game_ui.h"
#include "platform/ui_build.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "scenes/play/panel_parts.h"
#include "scenes/scene_builders.h"

PausePanel BuildPausePanel(const Component* canvas, GameUI* ui) {
    Image* pause = DimBackdrop(canvas, "PausePanel");
    UiBuild::Label(pause, "Title", UiAnchors::Center(), {0, 135}, {600, 64}, "Paused", 56);
    // Two by two, so that a phone's short screen holds them under the title.
    PausePanel panel;
    panel.resume = ClickButton(pause, "ResumeButton", UiAnchors::Center(), {-155, 40}, {280, 76}, "Resume",
                               WeakCall(ui, &GameUI::ResumeGame));
    // No action yet: the sound settings are built after this panel, so the play scene attaches the
    // click later, through the returned pointer.
    panel.sound = ClickButton(pause, "SoundButton", UiAnchors::Center(), {155, 40}, {280, 76}, "Sound", nullptr);
    ClickButton(pause, "RestartButton", UiAnchors::Center(), {-155, -60}, {280, 76}, "Restart",
                WeakCall(ui, &GameUI::Restart));
    ClickButton(pause, "HomeButton", UiAnchors::Center(), {155, -60}, {280, 76}, "Home", WeakCall(ui, &GameUI::Home));
    pause->gameObject()->SetActive(false);
    ui->pauseUI = pause->gameObject();
    // Restart and Home stay out of the result, as the scene binds no key to them.
    return panel;
}
