#include <string>

#include "levelplay/game_manager.h"
#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_image.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "progression/level_selection.h"
#include "scenes/home/home_panels.h"
#include "scenes/scene_builders.h"
#include "scenes/selection_label.h"

PagedPanel BuildLevelPanel(const Component* canvas) {
    PagedPanel out;
    Image* panel = ScreenPanel(canvas, "LevelPanel");
    out.panel = panel->gameObject();
    // As the chapter panel: from the middle, within the 520 units of a phone held sideways.
    // The title names the chapter whose levels these are.
    Text* title = UiBuild::Label(panel, "Title", UiAnchors::Top(), {0, -28}, {700, 64}, "Choose a level", 46);
    auto* chapterName = out.panel->AddComponent<SelectionLabel>();
    chapterName->index = &GameManager::ChapterNo;
    chapterName->names = {"Choose a level", ChapterTitle(1), ChapterTitle(2), ChapterTitle(3)};
    chapterName->label = title;
    out.back = ClickButton(panel, "BackButton", UiAnchors::TopLeft(), {24, -24}, {160, 64}, "Back", nullptr);
    auto* ls = out.panel->AddComponent<LevelSelection>();
    for (int i = 0; i < 10; ++i) {
        const Vector2 at{-320.0f + 160.0f * static_cast<float>(i % 5), i < 5 ? 95.0f : -45.0f};
        Button* b = ClickButton(panel, "Level" + std::to_string(i + 1), UiAnchors::Center(), at, {130, 120}, {},
                                WeakCall(ls, &LevelSelection::SetLevel, i + 1));
        // Children in this order: the selection marker (the button lit gold, a little larger), the
        // open face with its number, the locked face with a padlock.
        UiBuild::Panel(b, "Selected", UiAnchors::Stretch(), {0, 0}, {14, 14}, Color(1.0f, 0.82f, 0.2f, 0.9f))->raycastTarget = false;
        RectTransform* open = UiBuild::Rect(b, "Open", UiAnchors::Stretch(), {0, 0}, {0, 0});
        // Dark on the button's light face, as the other buttons' labels are.
        UiBuild::Label(open, "Number", UiAnchors::Stretch(), {0, 0}, {0, 0}, std::to_string(i + 1), 48)->color =
            Color(0.08f, 0.14f, 0.1f, 1);
        Image* lock = UiBuild::Panel(b, "Locked", UiAnchors::Center(), {0, 0}, {60, 60}, Color(0.2f, 0.2f, 0.2f, 1), "lock");
        lock->raycastTarget = false;
        ls->levelButtons.push_back(b);
    }
    out.forward = ClickButton(panel, "PlayButton", UiAnchors::Center(), {0, -184}, {300, 72}, "Ride",
                              WeakCall(ls, &LevelSelection::PlayLevel));
    out.panel->SetActive(false);
    return out;
}
