#pragma once
// Where a level stands in the game: the progress number of (chapter, level), 1 to 30 across the
// three chapters of ten levels, and whether it is open. "levels_played" holds the highest progress
// number won; the level after it is open, and every one before.
struct LevelPosition {
    int chapter = 1;
    int level = 1;
};

class LevelProgress {
public:
    static constexpr int kChapters = 3;
    static constexpr int kLevelsPerChapter = 10;
    static constexpr int kLast = kChapters * kLevelsPerChapter;

    // level + 10 * chapter - 10.
    static constexpr int Number(int chapter, int level) { return level + kLevelsPerChapter * chapter - kLevelsPerChapter; }
    // The chapter and level of a progress number (1 to 30).
    static constexpr LevelPosition At(int progress) {
        return {(progress - 1) / kLevelsPerChapter + 1, (progress - 1) % kLevelsPerChapter + 1};
    }
    // The highest progress number won, from the settings store.
    static int Won();
    // Whether a level may be ridden: it is at most one past the highest won.
    static bool IsOpen(int chapter, int level);
    // The level to play next: the one after the highest won, or the last level once all are won.
    static LevelPosition Next();
};
