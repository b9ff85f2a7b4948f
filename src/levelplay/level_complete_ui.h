#pragma once
#include "platform/objects.h"

class RoundSheetTable;
class Text;

// The panel of a won ride: time taken, penalties and cash earned. It pays the cash earned into the
// cash bank and posts the new balance to the leaderboard.
class LevelCompleteUI : public Component {
public:
    Ref<Text> cashLabel;
    Ref<Text> timeLabel;
    Ref<Text> penaltiesLabel;

    // The round's result sheet; the panel finishes the ride's sheet as it shows, table or not.
    Ref<RoundSheetTable> sheetTable;

    // Fills and shows the panel showDelay seconds of game time later.
    void Show();

    void OnDestroy() override;

private:
    void ShowDelayed();

    float showDelay = 1.0f;
    bool shown = false;
};
