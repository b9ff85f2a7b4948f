#pragma once
#include "platform/objects.h"

class Text;

// The panel of a won ride: time taken, penalties and cash earned. It pays the cash earned into the
// cash bank and posts the new balance to the leaderboard.
class LevelCompleteUI : public Component {
public:
    Ref<Text> cashLabel;
    Ref<Text> timeLabel;
    Ref<Text> penaltiesLabel;

    // Fills and shows the panel showDelay seconds of game time later.
    void Show();

    void OnDestroy() override;

private:
    void ShowDelayed();

    float showDelay = 1.0f;
    bool shown = false;
};
