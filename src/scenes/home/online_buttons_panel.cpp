#include "scenes/home/online_buttons_panel.h"

#include "platform/ui_build.h"
#include "scenes/scene_builders.h"

OnlineButtonsPanel BuildOnlineButtonsPanel(const Component* canvas) {
    OnlineButtonsPanel out;
    // In the cash's row, left of it: below it the selected horse's card begins on a short screen.
    out.leaderboard =
        ClickButton(canvas, "LeaderboardButton", UiAnchors::TopRight(), {-300, -28}, {150, 64}, "Scores", nullptr);
    out.rate = ClickButton(canvas, "RateButton", UiAnchors::TopRight(), {-466, -28}, {120, 64}, "Rate", nullptr);
    return out;
}
