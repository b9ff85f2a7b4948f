#include <string>

#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "common/level_progress.h"
#include "progression/chapter_selection.h"
#include "scenes/home/home_panels.h"
#include "scenes/scene_builders.h"

namespace {
struct Chapter {
    const char* title;
    const char* picture;
    Color tint;
    const char* intro;
    const char* whileLocked;  // how to open it, said only while it is locked
};
const Chapter kChapters[] = {
    {"Chapter 1: The Meadow", "chapter_card", Color(0.33f, 0.58f, 0.24f, 1),
     "Grass underfoot and low rails: learn to meet each fence straight, in the guide's green.", ""},
    {"Chapter 2: The Arena", "chapter_card", Color(0.86f, 0.76f, 0.55f, 1),
     "Sand, stands and a crowd. Tighter turns and higher bars.", " Win all ten meadow levels to enter."},
    {"Chapter 3: The Grand Prix", "chapter_card", Color(0.55f, 0.45f, 0.25f, 1),
     "The longest courses against the clock.", " Win all twenty levels before it to ride here."},
};
}  // namespace

const char* ChapterTitle(int chapterNumber) {
    if (chapterNumber < 1 || chapterNumber > 3) return "";
    return kChapters[chapterNumber - 1].title;
}

PagedPanel BuildChapterPanel(const Component* canvas) {
    PagedPanel out;
    Image* panel = ScreenPanel(canvas, "ChapterPanel");
    out.panel = panel->gameObject();
    // Title, card, introduction and start, top to bottom: they fit the 520 units of a phone held
    // sideways and stand in the middle of a taller screen.
    UiBuild::Label(panel, "Title", UiAnchors::Top(), {0, -28}, {700, 64}, "Choose a chapter", 46);
    out.back = ClickButton(panel, "BackButton", UiAnchors::TopLeft(), {24, -24}, {160, 64}, "Back", nullptr);
    auto* cs = out.panel->AddComponent<ChapterSelection>();
    for (int i = 0; i < 3; ++i) {
        const Chapter& c = kChapters[i];
        // The card is the chapter's open-or-locked button; pressing an open one goes on too.
        Button* card = WithClick(UiBuild::Button(panel, "Chapter" + std::to_string(i + 1), UiAnchors::Center(), {0, 48},
                                                 {480, 216}, {}, c.picture));
        card->GetComponent<Image>()->color = c.tint;
        UiBuild::Label(card, "Name", UiAnchors::Bottom(), {0, 28}, {460, 56}, c.title, 34);
        card->gameObject()->SetActive(false);
        // The home scene is built afresh on every visit, and no level is won on it: the lock read
        // now is the one the panel shows.
        const std::string introText = std::string(c.intro) + (LevelProgress::IsOpen(i + 1, 1) ? "" : c.whileLocked);
        Text* intro = UiBuild::Label(panel, "Intro" + std::to_string(i + 1), UiAnchors::Center(), {0, -103},
                                     {640, 70}, introText, 24);
        intro->gameObject()->SetActive(false);
        cs->chapters.push_back(card->gameObject());
        cs->intros.push_back(intro->gameObject());
        if (i == 1) cs->chapter2Button = card;
        if (i == 2) cs->chapter3Button = card;
    }
    out.previous = WithClick(UiBuild::Button(panel, "PreviousButton", UiAnchors::Center(), {-330, 48}, {96, 96}, {}, "arrow_left"));
    out.next = WithClick(UiBuild::Button(panel, "NextButton", UiAnchors::Center(), {330, 48}, {96, 96}, {}, "arrow_right"));
    out.previous->onClick.AddListener(WeakCall(cs, &ChapterSelection::Previous));
    out.next->onClick.AddListener(WeakCall(cs, &ChapterSelection::Next));
    out.forward = ClickButton(panel, "StartButton", UiAnchors::Center(), {0, -184}, {300, 72}, "Start", nullptr);
    cs->startButton = out.forward;
    out.panel->SetActive(false);
    return out;
}
