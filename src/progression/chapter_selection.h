#pragma once
// The chapter panel: pages through the chapter cards, shows which chapters are open and lets the
// start control go on only from an open one. Every lock comes from "levels_played".
#include <vector>

#include "platform/objects.h"

class Button;

class ChapterSelection : public Component {
public:
    Ref<Button> chapter2Button;
    Ref<Button> chapter3Button;
    Ref<Button> startButton;
    // One card per chapter, the first chapter first; each card carries the button whose
    // interactable flag says whether its chapter is open.
    std::vector<Ref<GameObject>> chapters;
    // One introduction per card, in the same order.
    std::vector<Ref<GameObject>> intros;

    // The card shown; lasts while the app runs, so the panel reopens on the last chapter shown.
    static inline int chapterIndex = 0;

    void SetChapter(int chapterNumber);
    void Next();
    void Previous();

    void Start() override;

    static void ResetStatics() { chapterIndex = 0; }

private:
    void Show(bool shown);
    void PageTo(int index);
};
