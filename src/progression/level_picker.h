#pragma once
// The plain home menu's picker: steps the chapter and level selection (the ride's class-wide
// ChapterNo and LevelNo), shows it, and lets the ride button be pressed only on an open level.
#include "platform/objects.h"

class Text;
class Button;

class LevelPicker : public Component {
public:
    Ref<Text> label;
    Ref<Button> ride;
    // Levels a chapter offers here: no more than there are courses.
    int levels = 1;

    void ChapterDown();
    void ChapterUp();
    void LevelDown();
    void LevelUp();
    // Selects the next level to play: the highest open one of the chapter.
    void SelectNextOpenLevel();
    // Keeps the selection in range and shows it.
    void Refresh();

private:
    void Clamp();
};
