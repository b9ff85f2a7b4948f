// The size a window opens at on a display smaller than the one it was laid out for.
#include <gtest/gtest.h>

#include "platform/sdl/game_window.h"

namespace {

// Checks, from a table of displays, that FitWindowToUsableArea shrinks a wanted window to the
// usable area less its frame, and leaves it alone when it fits.
struct FitCase {
    const char* what;
    WindowSize wanted, usable, frame, expected;
};

class WindowFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFit, OpensWithinTheUsableArea) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FitWindowToUsableArea(c.wanted, c.usable, c.frame), c.expected) << c.what;
}

// With a title bar, 390 - 28 leaves a height of 362. Shrinking stops at 320 by 240, even on a
// smaller screen, yet a window asked for at 200 by 150 is not enlarged to that.
INSTANTIATE_TEST_SUITE_P(
    Displays, WindowFit,
    ::testing::Values(
        FitCase{"a desktop with room to spare", {1280, 720}, {1920, 1050}, {2, 30}, {1280, 720}},
        FitCase{"a phone-sized screen without a window manager", {1280, 720}, {844, 390}, {0, 0}, {844, 390}},
        FitCase{"a phone-sized screen with a title bar", {1280, 720}, {844, 390}, {0, 28}, {844, 362}},
        FitCase{"a laptop whose panel leaves too little height", {1280, 720}, {1366, 728}, {2, 32}, {1280, 696}},
        FitCase{"an exact fit", {1280, 720}, {1280, 720}, {0, 0}, {1280, 720}},
        FitCase{"a screen smaller than the smallest window", {1280, 720}, {300, 200}, {0, 0}, {320, 240}},
        FitCase{"a small window asked for stays small", {200, 150}, {844, 390}, {0, 0}, {200, 150}}));

}  // namespace
