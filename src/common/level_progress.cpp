/*
 * Reads the highest number won afresh from the store: with 12 won, chapter 2 level 3 (number 13)
 * is next.
 */
#include "common/level_progress.h"

#include <algorithm>

#include "common/stored_keys.h"
#include "platform/store.h"

int LevelProgress::Won() { return Store::GetInt(StoredKeys::kLevelsPlayed, StoredKeys::kLevelsPlayedDefault); }

bool LevelProgress::IsOpen(int chapter, int level) { return Number(chapter, level) <= Won() + 1; }

LevelPosition LevelProgress::Next() { return At(std::min(Won() + 1, kLast)); }
