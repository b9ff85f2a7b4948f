#pragma once
// The plain home menu's picker: the selection line, the chapter and level steppers and the ride
// button, which is pressable only on an open level.
#include "platform/ui.h"

class LevelPicker;

struct LevelPickerPanel {
    LevelPicker* picker = nullptr;
    Button* ride = nullptr;
};

// `levels`: how many levels a chapter offers (no more than there are courses).
LevelPickerPanel BuildLevelPickerPanel(const Component* canvas, int levels);
