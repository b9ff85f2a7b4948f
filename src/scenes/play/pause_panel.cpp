#include "scenes/play/pause_panel.h"

#include "levelplay/game_ui.h"
#include "scenes/play/panel_parts.h"
#include "scenes/scene_builders.h"

PausePanel BuildPausePanel(const Component* canvas, GameUI* ui) {
    Image* pause = DimBackdrop(canvas, "PausePanel");
    UiBuild::Label(pause, "Title", UiAnchors::Center(), {0, 200}, {600, 80}, "Paused", 56);
    PausePanel panel;
    panel.resume = ClickButton(pause, "ResumeButton", UiAnchors::Center(), {0, 90}, {300, 80}, "Resume",
                               WeakCall(ui, &GameUI::ResumeGame));
    panel.sound = ClickButton(pause, "SoundButton", UiAnchors::Center(), {0, -5}, {300, 80}, "Sound", nullptr);
    ClickButton(pause, "RestartButton", UiAnchors::Center(), {0, -100}, {300, 80}, "Restart",
                WeakCall(ui, &GameUI::Restart));
    ClickButton(pause, "HomeButton", UiAnchors::Center(), {0, -195}, {300, 80}, "Home", WeakCall(ui, &GameUI::Home));
    pause->gameObject()->SetActive(false);
    ui->pauseUI = pause->gameObject();
    return panel;
}
