#pragma once
// What the command line says when asked for a level the menu would not let the player ride.
#include <string>

// "Chapter 2, level 3 is locked ... The level open to play next is chapter 1, level 4."
std::string LockedLevelText(int chapter, int level);
