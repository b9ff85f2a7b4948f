#pragma once
// What the screen shows a player, as the page tells its scripts: the buttons a finger can press
// now, nothing lying over their middle (with their panel, label and place in CSS pixels, y from the top), the texts shown
// (with their panel) and the size of the smallest, so that a test taps and reads what a player sees
// and checks that it is large enough to use.
#include <string>

class ScreenInventory {
public:
    // A JSON object {"buttons": [...], "texts": [...], "smallestTextPx": N} for the active scene; `pixelRatio` is
    // the page's device pixels per CSS pixel.
    static std::string Json(float pixelRatio);
};
