#pragma once
// The home menu's background picture and the game's title.
#include "platform/ui.h"

void BuildHomeBackdropPanel(const Component* canvas);
