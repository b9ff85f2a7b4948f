#pragma once
// The windowed frame loop: pump the window's events, run the game's frame (the renderer draws in
// it, as a frame service), present; the autopilot's placement, the screenshot and the frame
// statistics each take their turn after the frame.
#include "app/options.h"

class GameWindow;
class GlRenderer;
class GameSetup;

// Until the player closes the window, the game quits, or the frames asked for ran. Returns the
// process's exit code.
int RunWindowLoop(GameWindow& window, GlRenderer& renderer, GameSetup& game, const Options& options);
