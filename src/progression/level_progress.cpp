/*
 * Derives which levels are open from one stored count of wins.
 */
#include "progression/level_progress.h"

#include <algorithm>

#include "platform/store.h"
#include "progression/stored_keys.h"

int LevelProgress::Won() { return Store::GetInt(StoredKeys::kLevelsPlayed, StoredKeys::kLevelsPlayedDefault); }

// With 12 won, numbers up to 13 are open.
bool LevelProgress::IsOpen(int chapter, int level) { return Number(chapter, level) <= Won() + 1; }

// Capped, so it stays on the last level once all are won.
LevelPosition LevelProgress::Next() { return At(std::min(Won() + 1, kLast)); }
