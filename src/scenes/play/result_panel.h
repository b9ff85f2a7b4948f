#pragma once
// The common part of the two result panels: the dimmed backdrop, the title, a row of captioned
// values and a row of buttons. Each result panel lays out its own values and buttons.
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/objects.h"

class Button;
class Image;
class Text;

struct ResultValue {
    const char* name;
    float x;  // from the panel's centre
    const char* caption;
};

struct ResultButton {
    const char* name;
    float x;  // from the panel's centre
    const char* label;
    std::function<void()> action;
};

struct ResultPanel {
    Image* root = nullptr;
    std::vector<Text*> values;     // in the order given
    std::vector<Button*> buttons;  // in the order given
};

// Left active: the caller adds the panel's component, then hides it.
ResultPanel BuildResultPanel(const Component* canvas, const char* name, const char* title,
                             std::initializer_list<ResultValue> values, std::initializer_list<ResultButton> buttons);
