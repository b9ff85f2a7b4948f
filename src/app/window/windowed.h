#pragma once
// The game in a window: the same set-up as the headless run, drawn with OpenGL, with sound and
// real frame times.
#include "app/options.h"

// Returns the process's exit code. `--screenshot FILE --frames N` writes a PNG of frame N and ends.
int RunWindowed(const Options& options);
// Whether a window can be opened here (a display, or an offscreen video driver was asked for).
bool DisplayAvailable();
