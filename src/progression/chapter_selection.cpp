#include "progression/chapter_selection.h"

#include "platform/ui_button.h"
#include "common/level_progress.h"
#include "common/ride_selection.h"

void ChapterSelection::Show(bool shown) {
    const size_t i = static_cast<size_t>(chapterIndex);
    if (i < chapters.size() && chapters[i]) chapters[i]->SetActive(shown);
    if (i < intros.size() && intros[i]) intros[i]->SetActive(shown);
}

void ChapterSelection::Start() {
    Show(true);
    // A chapter opens with its first level: chapter 2 once all ten levels of chapter 1 are won,
    // chapter 3 after all twenty.
    chapter2Button->interactable = LevelProgress::IsOpen(2, 1);
    chapter3Button->interactable = LevelProgress::IsOpen(3, 1);
    const Button* card = chapters[static_cast<size_t>(chapterIndex)]->GetComponent<Button>();
    startButton->interactable = card && card->interactable;
}

void ChapterSelection::SetChapter(int chapterNumber) { RideSelection::ChapterNo = chapterNumber; }

void ChapterSelection::PageTo(int index) {
    Show(false);
    chapterIndex = index;
    Show(true);
    const Button* card = chapters[static_cast<size_t>(chapterIndex)]->GetComponent<Button>();
    startButton->interactable = card && card->interactable;
    // A locked chapter is selected too; only the start control stays off for it.
    SetChapter(chapterIndex + 1);
}

void ChapterSelection::Next() {
    const int n = static_cast<int>(chapters.size());
    PageTo(chapterIndex + 1 == n ? 0 : chapterIndex + 1);
}

void ChapterSelection::Previous() {
    const int n = static_cast<int>(chapters.size());
    PageTo(chapterIndex - 1 < 0 ? n - 1 : chapterIndex - 1);
}
