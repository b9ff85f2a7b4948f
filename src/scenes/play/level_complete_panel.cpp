#include "scenes/play/level_complete_panel.h"

#include "levelplay/game_ui.h"
#include "levelplay/level_complete_ui.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "scenes/play/result_panel.h"

LevelCompletePanel BuildLevelCompletePanel(const Component* canvas, GameUI* ui) {
    ResultPanel won = BuildResultPanel(canvas, "LevelCompletePanel", "Level complete",
                                       {{"TimeTaken", -220, "Time"}, {"Penalties", 0, "Penalties"}, {"CashEarned", 220, "Cash"}},
                                       {{"HomeButton", -230, "Home", WeakCall(ui, &GameUI::Home)},
                                        {"RestartButton", 0, "Restart", WeakCall(ui, &GameUI::Restart)},
                                        {"NextButton", 230, "Next", WeakCall(ui, &GameUI::Next)}});
    auto* complete = won.root->gameObject()->AddComponent<LevelCompleteUI>();
    complete->timeLabel = won.values[0];
    complete->penaltiesLabel = won.values[1];
    complete->cashLabel = won.values[2];
    won.root->gameObject()->SetActive(false);
    ui->levelCompleteUI = complete;
    return LevelCompletePanel{won.buttons[2]};
}
