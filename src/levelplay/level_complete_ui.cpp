#include "levelplay/level_complete_ui.h"

#include <string>

#include "levelplay/game_manager.h"
#include "levelplay/round_sheet_table.h"
#include "online/gpgs_manager.h"
#include "platform/audio.h"
#include "platform/ui_text.h"
#include "progression/cash_bank.h"

namespace {
std::string TwoDigits(int v) { return (v <= 9 ? "0" : "") + std::to_string(v); }

// The panel does not care how the post went; one callback serves every post.
const ServerResponse& IgnoreResponse() {
    static const ServerResponse ignore = [](bool) {};
    return ignore;
}
}  // namespace

void LevelCompleteUI::Show() { Invoke(&LevelCompleteUI::ShowDelayed, showDelay); }

void LevelCompleteUI::ShowDelayed() {
    GameManager* game = GameManager::instance;
    // Before the payment's save: the web build copies the data folder to the browser's storage
    // after a save, and the kept sheet goes with it.
    const RoundSheet& sheet = game->FinishSheet();
    if (sheetTable) sheetTable->Show(sheet);

    const int taken = game->currentLevel().time - game->remainingTime;
    timeLabel->text = "0" + std::to_string(taken / 60) + " : " + TwoDigits(taken % 60);

    penaltiesLabel->text = std::to_string(game->penalties);

    // Negative when the knocks outweigh the pick-ups; paid all the same.
    const int earned = game->collectedCash - 50 * game->penalties;
    cashLabel->text = std::to_string(earned);
    CashBank::AddCash(earned);

    GPGSManager::PostScore(CashBank::AccountBalance(), IgnoreResponse());

    shown = true;
    gameObject()->SetActive(true);
}

void LevelCompleteUI::OnDestroy() {
    if (shown) AudioEngine::Get().SetPaused(false);
}
