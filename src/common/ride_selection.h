#pragma once
// The ride chosen in the home scene: the chapter and level that the chapter and level panels
// write and the ride scene sets its course up from. They last while the app runs and are never
// stored. The level controller publishes them under its own names (GameManager::LevelNo and
// GameManager::ChapterNo are these same two values), so the panels, which sit below it, and the
// ride, which sits above them, share one pair of numbers.
struct RideSelection {
    static inline int LevelNo = 7;    // 1-based level within the chapter
    static inline int ChapterNo = 1;  // 1 to 3

    static void ResetStatics() {
        LevelNo = 7;
        ChapterNo = 1;
    }
};
