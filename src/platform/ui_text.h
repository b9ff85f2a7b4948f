#pragma once
// A text on a canvas.
#include <string>

#include "platform/ui_graphic.h"

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 28;  // reference units
    TextAnchor alignment = TextAnchor::UpperLeft;
};
