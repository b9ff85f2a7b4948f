#pragma once
// The settings panel, as both scenes place it: music and effects, and in the full panel also the
// steering method and the graphics quality. It starts shown, so that its first frame runs when the
// scene loads (setting the toggles from the store and hiding it); `close` hides it again.
#include <functional>

#include "platform/objects.h"

class Button;
class Settings;

struct SettingsPanel {
    Settings* settings = nullptr;
    GameObject* panel = nullptr;
    Button* close = nullptr;
};

// `onClose` runs after the panel is hidden by its close control (the home scene brings its menu back).
// A `screen` panel takes the whole screen (ScreenPanel) with the box in its middle; otherwise the
// box alone lies over what is below it.
SettingsPanel BuildSettingsPanel(const Component* canvas, bool full, bool screen, std::function<void()> onClose = {});
