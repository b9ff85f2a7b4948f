#include "scenes/play/level_fail_panel.h"

#include "levelplay/game_ui.h"
#include "levelplay/level_fail_ui.h"
#include "platform/ui_build.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "scenes/play/result_panel.h"

LevelFailPanel BuildLevelFailPanel(const Component* canvas, GameUI* ui) {
    ResultPanel lost = BuildResultPanel(canvas, "LevelFailPanel", "Level failed",
                                        {{"YourPenalties", -130, "Your penalties"}, {"AllowedPenalties", 130, "Allowed"}},
                                        {{"HomeButton", -120, "Home", WeakCall(ui, &GameUI::Home)},
                                         {"RestartButton", 120, "Restart", WeakCall(ui, &GameUI::Restart)}});
    auto* fail = lost.root->gameObject()->AddComponent<LevelFailUI>();
    fail->yourPenaltiesLabel = lost.values[0];
    fail->allowedPenaltiesLabel = lost.values[1];
    fail->reasonLabel = UiBuild::Label(lost.root, "Reason", UiAnchors::Center(), {0, 78}, {700, 32}, "", 30);
    lost.root->gameObject()->SetActive(false);
    ui->levelFailUI = fail;
    return LevelFailPanel{lost.buttons[1]};
}
