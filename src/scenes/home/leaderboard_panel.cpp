/*
 * Builds the hidden leaderboard panel: a dimmed cover, a box of ranked rows, a line for the player
 * and a close button. A GPGSManager on the root object holds the pointers to the row items and to
 * the player's two labels, so whatever it writes there appears in the panel. Names and scores
 * start empty; this code creates the places for them and loads nothing itself.
 */
#include "scenes/home/leaderboard_panel.h"

#include <string>

#include "online/gpgs_manager.h"
#include "online/score_item.h"
#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_image.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "scenes/scene_builders.h"

LeaderboardPanel BuildLeaderboardPanel(const Component* canvas) {
    RectTransform* root = UiBuild::Rect(canvas, "LeaderboardPanel", UiAnchors::Stretch(), {0, 0}, {0, 0});
    // The dimmed screen behind the box takes the clicks meant for the menu below.
    UiBuild::Panel(root, "Shade", UiAnchors::Stretch(), {0, 0}, {0, 0}, Color(0, 0, 0, 0.6f));
    Image* box = UiBuild::Panel(root, "Box", UiAnchors::Center(), {0, 0}, {640, 510}, Color(0.13f, 0.22f, 0.16f, 1));
    UiBuild::Label(box, "Title", UiAnchors::Top(), {0, -30}, {600, 48}, "Leaderboard", 36);

    // Sits on the root, the object that is shown and hidden, and not on the box.
    auto* manager = root->gameObject()->AddComponent<GPGSManager>();
    // Short rows: the box fits the 520 units of a phone held sideways.
    constexpr float kRowHeight = 30;
    // The manager's own row count drives the loop, so the number of items it is given cannot drift
    // from kRows.
    for (int i = 0; i < GPGSManager::kRows; ++i) {
        // Offsets run down from the top of the box: -68 for the first row, -98 for the second,
        // -128 for the third.
        const float y = -68 - kRowHeight * static_cast<float>(i);
        RectTransform* row = UiBuild::Rect(box, "Row" + std::to_string(i + 1), UiAnchors::Top(), {0, y}, {560, kRowHeight});
        UiBuild::Label(row, "Rank", UiAnchors::Left(), {0, 0}, {60, kRowHeight}, std::to_string(i + 1) + ".", 26,
                       TextAnchor::MiddleRight);
        auto* item = row->gameObject()->AddComponent<ScoreItem>();
        item->nameLabel = UiBuild::Label(row, "Name", UiAnchors::Left(), {80, 0}, {320, kRowHeight}, "", 26,
                                         TextAnchor::MiddleLeft);
        item->scoreLabel = UiBuild::Label(row, "Score", UiAnchors::Right(), {0, 0}, {160, kRowHeight}, "", 26,
                                          TextAnchor::MiddleRight);
        // Added in rank order: scoreItems[0] is the row labelled "1.".
        manager->scoreItems.push_back(item);
    }
    // Hung from the bottom, its top edge is 510 - 90 - 40 = 380 units below the top of the box.
    // Ten rows end at 68 + 300 = 368, so 12 units stay free; more or taller rows would run into
    // this line.
    RectTransform* you = UiBuild::Rect(box, "You", UiAnchors::Bottom(), {0, 90}, {560, 40});
    // Added before the labels so that they draw over it; the extra 16 units make it wider than the
    // line itself.
    UiBuild::Panel(you, "Backdrop", UiAnchors::Stretch(), {0, 0}, {16, 0}, Color(1, 1, 1, 0.12f));
    manager->yourIdLabel = UiBuild::Label(you, "YourId", UiAnchors::Left(), {80, 0}, {320, 40}, "Not signed in", 26,
                                          TextAnchor::MiddleLeft);
    manager->yourScoreLabel =
        UiBuild::Label(you, "YourScore", UiAnchors::Right(), {0, 0}, {160, 40}, "", 26, TextAnchor::MiddleRight);

    GameObject* rootObject = root->gameObject();
    // 64 units keep it a 48 px touch target on a phone held sideways.
    Button* close = ClickButton(box, "CloseButton", UiAnchors::Bottom(), {0, 20}, {220, 64}, "Close",
                                WeakCall(rootObject, &GameObject::SetActive, false));
    // Hidden last, once the rows, labels and close button are in place.
    rootObject->SetActive(false);
    return LeaderboardPanel{rootObject, manager, close};
}
