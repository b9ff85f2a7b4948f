#pragma once
// Keys for the buttons on screen, so a ride can be started, paused and left from the keyboard:
// each key lists buttons in order of preference, and a key press clicks the first of them that is
// on screen and can be pressed. It presses only what a player could press with the mouse.
#include <vector>

#include "platform/input.h"
#include "platform/objects.h"
#include "platform/ui.h"

class KeyShortcuts : public Component {
public:
    struct Binding {
        KeyCode key;
        std::vector<Ref<Button>> buttons;
    };
    std::vector<Binding> bindings;

    void Bind(KeyCode key, std::vector<Ref<Button>> buttons) { bindings.push_back({key, std::move(buttons)}); }
    void Update() override;
};
