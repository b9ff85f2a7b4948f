#pragma once
// The replay's controls, low in the middle: the replay's clock, and pause, skip and close.
#include "platform/ui_button.h"

class RideReplay;

struct ReplayPanel {
    Button* pause = nullptr;
    Button* skip = nullptr;
    Button* close = nullptr;
};

// Hidden until a replay plays; set as `replay`'s controls.
ReplayPanel BuildReplayPanel(const Component* canvas, RideReplay* replay);
