#pragma once
// For a panel that must run its first frame as the scene loads but is not to be seen yet: it hides
// its object once that frame's steps have run.
#include "platform/objects.h"

class HideAfterFirstFrame : public Component {
public:
    void LateUpdate() override {
        // Once only: the panel opens normally from then on.
        Object::Destroy(this);
        gameObject()->SetActive(false);
    }
};
