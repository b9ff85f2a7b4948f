/*
 * Assembles the won ride's panel from the shared result panel, then adds the component that holds
 * its labels and registers it with the game UI. Values and buttons come back by position, so the
 * order of the two lists passed in decides what each index means.
 */
#include "scenes/play/level_complete_panel.h"

#include "levelplay/game_ui.h"
#include "levelplay/level_complete_ui.h"
#include "levelplay/ride_replay.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "scenes/play/result_panel.h"
#include "levelplay/round_sheet_table.h"
#include "scenes/play/round_sheet_section.h"

LevelCompletePanel BuildLevelCompletePanel(const Component* canvas, GameUI* ui, RideReplay* replay) {
    ResultPanel won = BuildResultPanel(canvas, "LevelCompletePanel", "Level complete",
                                       {{"TimeTaken", -300, "Time"}, {"Penalties", 0, "Penalties"}, {"CashEarned", 300, "Cash"}},
                                       {{"HomeButton", -285, "Home", WeakCall(ui, &GameUI::Home)},
                                        {"RestartButton", -95, "Restart", WeakCall(ui, &GameUI::Restart)},
                                        {"ReplayButton", 95, "Replay", WeakCall(replay, &RideReplay::Play)},
                                        {"NextButton", 285, "Next", WeakCall(ui, &GameUI::Next)}});
    auto* complete = won.root->gameObject()->AddComponent<LevelCompleteUI>();
    // Indices follow the value list above: 0 is time, 1 penalties, 2 cash. Reorder the list and
    // these must change too.
    complete->timeLabel = won.values[0];
    complete->penaltiesLabel = won.values[1];
    complete->cashLabel = won.values[2];
    complete->sheetTable = BuildRoundSheetSection(won.root);
    won.root->gameObject()->SetActive(false);
    ui->levelCompleteUI = complete;
    // Next is the fourth button listed, hence 3; a button inserted before it shifts this index.
    return LevelCompletePanel{won.buttons[3]};
}
