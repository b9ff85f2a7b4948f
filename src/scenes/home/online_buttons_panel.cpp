#include "scenes/home/online_buttons_panel.h"

#include "scenes/scene_builders.h"

OnlineButtonsPanel BuildOnlineButtonsPanel(const Component* canvas) {
    OnlineButtonsPanel out;
    out.leaderboard =
        ClickButton(canvas, "LeaderboardButton", UiAnchors::TopRight(), {-24, -100}, {150, 56}, "Scores", nullptr);
    out.rate = ClickButton(canvas, "RateButton", UiAnchors::TopRight(), {-190, -100}, {120, 56}, "Rate", nullptr);
    return out;
}

void OpenOnClick(Button* button, GameObject* panel) {
    button->onClick.AddListener(WeakCall(panel, &GameObject::SetActive, true));
}
