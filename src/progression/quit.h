#pragma once
// Leaves the app, without asking, when the back key (Escape on the desktop) goes down.
#include "platform/objects.h"

class Quit : public Component {
public:
    void Update() override;
};
