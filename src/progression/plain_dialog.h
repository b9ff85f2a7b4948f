#pragma once
// A message box with one confirming control, made from the "PlainDialog" template each time a
// message is shown. It owns itself: confirming hides it, runs the callback (which may open another
// dialog) and then removes it.
#include <functional>
#include <string>

#include "platform/objects.h"

class Text;

class PlainDialog : public Component {
public:
    Ref<Text> resizerLabel;  // sizes the box
    Ref<Text> displayLabel;  // shows the message
    std::function<void()> clickAction;

    // onDialogClose may be empty.
    static void ShowMessage(const std::string& message, std::function<void()> onDialogClose);
    // The confirming control.
    void Okay();
};
