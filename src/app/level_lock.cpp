/*
 * Builds the refusal for a locked level, naming the one from LevelProgress::Next() to ride
 * instead.
 */
#include "app/level_lock.h"

#include "common/level_progress.h"

std::string LockedLevelText(int chapter, int level) {
    const LevelPosition next = LevelProgress::Next();
    const std::string open = "chapter " + std::to_string(next.chapter) + ", level " + std::to_string(next.level);
    // A chapter whose first level is closed is refused whole, whatever level was asked for.
    if (!LevelProgress::IsOpen(chapter, 1))
        return "Chapter " + std::to_string(chapter) + " is locked: win every level before it first. The level open "
               "to play next is " + open + ".\n";
    // Reached without testing the level itself: callers check IsOpen(chapter, level) first.
    return "Chapter " + std::to_string(chapter) + ", level " + std::to_string(level) +
           " is locked: win the levels before it first. The level open to play next is " + open + ".\n";
}
