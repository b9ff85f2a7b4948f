#pragma once
// Keys for the buttons on screen, so a ride can be started, paused and left from the keyboard:
// each key lists buttons in order of preference, and a key press clicks the first of them that a
// click could reach: on screen, pressable, and not covered there by a dialog, an overlay or a panel
// drawn over it. So keys act only on the topmost panel, as the mouse does. A press that clicks a
// button is taken (Input::UseKeyDown): it clicks nothing else, here or in another shortcut list.
#include <vector>

#include "platform/input.h"
#include "platform/objects.h"

class Button;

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
