#pragma once
// The scene a run of the game in the window opens on: the home menu, and straight on to the ride
// when the command line chose a chapter or level (whose lock the caller has checked). The choice
// is set after the home scene is built, since building it may select a level of its own. The
// autopilot without a choice goes through the menu's panels to the next level to play.
#include "app/options.h"

// Returns whether the ride was asked for at once.
bool OpenFirstScene(const Options& options);
