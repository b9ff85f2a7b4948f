#pragma once
// A loading overlay with a message, made from the "PlainLoading" template; its creator keeps it to
// change the text and removes it with Hide. Not to be used after Hide.
#include <string>

#include "platform/objects.h"

class Text;

class PlainLoading : public Component {
public:
    Ref<Text> resizerLabel;
    Ref<Text> displayLabel;

    static PlainLoading* Create();
    void Show(const std::string& message);
    void Hide();
};
