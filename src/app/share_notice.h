#pragma once
// The desktop's answer to the phone's share sheet: the share text goes on the clipboard and a short
// notice says so in the window for a couple of seconds.
#include "platform/objects.h"

class ShareNotice : public Component {
public:
    static constexpr float kShownFor = 2.5f;

    // Puts a notice in the running scene, in front of everything; it removes itself.
    static void Show(const char* text);

    void Start() override;

private:
    void Remove();
};
