/*
 * Assembles the lost ride's panel from the same result panel as the won one, here with two values
 * and three buttons. It adds a separate line for the reason and hands the component holding the
 * labels to the game UI.
 */
#include "scenes/play/level_fail_panel.h"

#include "levelplay/game_ui.h"
#include "levelplay/level_fail_ui.h"
#include "levelplay/ride_replay.h"
#include "scenes/play/result_panel.h"
#include "levelplay/round_sheet_table.h"
#include "scenes/play/round_sheet_section.h"
#include "platform/ui_build.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"

LevelFailPanel BuildLevelFailPanel(const Component* canvas, GameUI* ui, RideReplay* replay) {
    ResultPanel lost = BuildResultPanel(canvas, "LevelFailPanel", "Level failed",
                                        {{"YourPenalties", -170, "Your penalties"}, {"AllowedPenalties", 170, "Allowed"}},
                                        {{"HomeButton", -230, "Home", WeakCall(ui, &GameUI::Home)},
                                         {"ReplayButton", 0, "Replay", WeakCall(replay, &RideReplay::Play)},
                                         {"RestartButton", 230, "Restart", WeakCall(ui, &GameUI::Restart)}});
    auto* fail = lost.root->gameObject()->AddComponent<LevelFailUI>();
    fail->yourPenaltiesLabel = lost.values[0];
    fail->allowedPenaltiesLabel = lost.values[1];
    // Not one of the result panel's values, so it is placed on its own, 103 above the centre.
    fail->reasonLabel = UiBuild::Label(lost.root, "Reason", UiAnchors::Center(), {0, 103}, {700, 22}, "", 20);
    fail->sheetTable = BuildRoundSheetSection(lost.root);
    lost.root->gameObject()->SetActive(false);
    ui->levelFailUI = fail;
    // Restart is listed third here, after Replay, so its index is 2; on the won panel it comes
    // second.
    return LevelFailPanel{lost.buttons[2]};
}
