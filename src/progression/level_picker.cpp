/*
 * Steps the shared selection in GameManager and then calls Refresh, which clamps it before reading
 * it, so a step past either end stays at that end.
 */
#include "progression/level_picker.h"

#include <algorithm>
#include <string>

#include "levelplay/game_manager.h"
#include "platform/ui.h"
#include "progression/level_progress.h"

void LevelPicker::ChapterDown() {
    --GameManager::ChapterNo;
    Refresh();
}

void LevelPicker::ChapterUp() {
    ++GameManager::ChapterNo;
    Refresh();
}

void LevelPicker::LevelDown() {
    --GameManager::LevelNo;
    Refresh();
}

void LevelPicker::LevelUp() {
    ++GameManager::LevelNo;
    Refresh();
}

void LevelPicker::Clamp() {
    GameManager::ChapterNo = std::clamp(GameManager::ChapterNo, 1, LevelProgress::kChapters);
    // std::clamp needs its upper bound to be no less than the lower, so levels must be at least 1.
    GameManager::LevelNo = std::clamp(GameManager::LevelNo, 1, levels);
}

void LevelPicker::SelectNextOpenLevel() {
    Clamp();
    // Runs to the end without a break, so the last open level found wins; if none is open, the
    // clamped LevelNo stays.
    for (int level = 1; level <= levels; ++level)
        if (LevelProgress::IsOpen(GameManager::ChapterNo, level)) GameManager::LevelNo = level;
    Refresh();
}

void LevelPicker::Refresh() {
    Clamp();
    const bool open = LevelProgress::IsOpen(GameManager::ChapterNo, GameManager::LevelNo);
    if (label)
        label->text = "Chapter " + std::to_string(GameManager::ChapterNo) + "   Level " +
                      std::to_string(GameManager::LevelNo) + (open ? "" : "   (locked)");
    if (ride) ride->interactable = open;
}
