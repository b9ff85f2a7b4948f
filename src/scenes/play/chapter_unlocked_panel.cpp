/*
 * Builds the notice hidden and hands its root object to the game manager; OK only switches that
 * object off again, and the button is returned so that the caller can reach it.
 */
#include "scenes/play/chapter_unlocked_panel.h"

#include "levelplay/game_manager.h"
#include "platform/ui_build.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "scenes/scene_builders.h"

// The manager must not be null, since its field is set here without a check.
ChapterUnlockedPanel BuildChapterUnlockedPanel(const Component* canvas, GameManager* manager) {
    Image* unlocked = UiBuild::Panel(canvas, "ChapterUnlockedPanel", UiAnchors::Center(), {0, 0}, {640, 300},
                                     Color(0.1f, 0.25f, 0.12f, 0.95f));
    UiBuild::Label(unlocked, "Title", UiAnchors::Center(), {0, 60}, {600, 80}, "A new chapter is open!", 44);
    ChapterUnlockedPanel panel;
    panel.ok = ClickButton(unlocked, "OkButton", UiAnchors::Center(), {0, -70}, {200, 80}, "OK",
                           WeakCall(unlocked->gameObject(), &GameObject::SetActive, false));
    unlocked->gameObject()->SetActive(false);
    manager->chapterUnlockedUI = unlocked->gameObject();
    return panel;
}
