#pragma once
// Keeps the back key's quit away while something is shown over the main menu: the object that
// quits on the back key is active only while none of the covering panels is, and while a click
// could reach the menu's `probe` button (so a dialog or a loading overlay made at run time, which
// no list names, covers the menu too). Decided after every frame, so the press that closes a
// covering panel does not also quit on the same frame.
#include <vector>

#include "platform/objects.h"

class Button;

class BackKeyGate : public Component {
public:
    Ref<GameObject> backKey;
    std::vector<Ref<GameObject>> covers;
    Ref<Button> probe;

    void LateUpdate() override;
};
