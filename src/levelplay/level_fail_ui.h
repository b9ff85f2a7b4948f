#pragma once
#include "platform/objects.h"

class RoundSheetTable;
class Text;

// The panel of a lost ride: the ride's penalties against the level's allowance. Pays nothing.
class LevelFailUI : public Component {
public:
    Ref<Text> allowedPenaltiesLabel;
    Ref<Text> yourPenaltiesLabel;
    // Why the ride was lost: the time ran out, or the penalties went past the allowance.
    Ref<Text> reasonLabel;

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
