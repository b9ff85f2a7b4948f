#pragma once
// Keeps the back key's quit away while something is shown over the main menu: the object that
// quits on the back key is active only while none of the covering panels is. Decided after every
// frame, so the press that closes a covering panel does not also quit on the same frame.
#include <vector>

#include "platform/objects.h"

class BackKeyGate : public Component {
public:
    Ref<GameObject> backKey;
    std::vector<Ref<GameObject>> covers;

    void LateUpdate() override;
};
