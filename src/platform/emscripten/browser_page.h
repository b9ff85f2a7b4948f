#pragma once
// The page around the game's canvas: its report (what a ride came to, for the player and for the
// page's tests), its state for scripts, and the browser's back button, which the page turns into
// presses the game reads as Escape.
#include <string>

class BrowserPage {
public:
    // Replaces the text of the page's report.
    static void SetReport(const std::string& text);
    // A small JSON object the page publishes as window.clearRound.state.
    static void SetState(const std::string& json);
    // Back presses since the last call.
    static int TakeBackPresses();
    // Tells the page the first frame is shown (it hides its loading notice and notes the time).
    static void FirstFrameShown();
    // The page's size in CSS pixels.
    static int width();
    static int height();
    // Calls `frame` once every animation frame of the browser from now on, and keeps the program
    // running after main returns.
    static void RunFrames(void (*frame)());
    // The game has quit: no more frames; once the player's folder is in IndexedDB the page says
    // the game has stopped (with `why` when its progress could not be kept) and offers to start
    // again, and the browser's back button is the browser's own again.
    static void Stop(const std::string& why);
};
