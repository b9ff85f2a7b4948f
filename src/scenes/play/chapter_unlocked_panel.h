#pragma once
// "A new chapter is open!", above the result panel, which shows a second after it.
#include "platform/objects.h"

class Button;
class GameManager;

struct ChapterUnlockedPanel {
    Button* ok = nullptr;
};

// Hidden; set as `manager`'s chapter-unlocked panel, which it shows.
ChapterUnlockedPanel BuildChapterUnlockedPanel(const Component* canvas, GameManager* manager);
