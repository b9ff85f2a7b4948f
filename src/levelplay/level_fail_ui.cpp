/*
 * Fills the lost-ride panel from the game manager's state after a delay, finishes the round's
 * sheet, then activates the panel; destroying a shown panel lifts the audio pause.
 */
#include "levelplay/level_fail_ui.h"

#include <string>

#include "levelplay/game_manager.h"
#include "levelplay/round_sheet_table.h"
#include "platform/audio.h"
#include "platform/ui_text.h"

void LevelFailUI::Show() { Invoke(&LevelFailUI::ShowDelayed, showDelay); }

void LevelFailUI::ShowDelayed() {
    GameManager* game = GameManager::instance;
    // Every number gets the "0 " prefix, two-digit ones too.
    yourPenaltiesLabel->text = "0 " + std::to_string(game->penalties);
    allowedPenaltiesLabel->text = "0 " + std::to_string(game->currentLevel().allowedPenalties);
    if (reasonLabel) {
        const int allowed = game->currentLevel().allowedPenalties;
        // Going past the allowance outranks the clock: with 1 allowed, 2 penalties give the
        // penalty text, while 1 gives "Out of time".
        reasonLabel->text = game->penalties > allowed
                                ? "Too many penalties: " + std::to_string(game->penalties) + " with " +
                                      std::to_string(allowed) + " allowed"
                                : "Out of time";
    }
    const RoundSheet& sheet = game->FinishSheet();
    if (sheetTable) sheetTable->Show(sheet);

    shown = true;
    gameObject()->SetActive(true);
}

void LevelFailUI::OnDestroy() {
    // A panel destroyed before it was shown leaves the audio's pause state alone.
    if (shown) AudioEngine::Get().SetPaused(false);
}
