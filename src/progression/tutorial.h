#pragma once
// The first-run tutorial panel. It hides itself on its first frame once it has been seen, and it
// counts as seen as soon as it is deactivated for any reason: closed, hidden, or taken down with
// its scene (the app shutting down included).
#include "platform/objects.h"

class Tutorial : public Component {
public:
    void Start() override;
    void OnDisable() override;
};
