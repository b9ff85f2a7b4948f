#pragma once
// The stable camera. Only the selection values live here so far; the camera's behaviour is still to come.
#include "platform/objects.h"

class HomeCamera : public Component {
public:
    // Which horse of the stable is chosen; lasts while the app runs, never stored.
    static inline int horseIndex = 0;
    // Set when the home scene should open on the level panel (after "next level").
    static inline bool selectLevel = false;

    static void ResetStatics() {
        horseIndex = 0;
        selectLevel = false;
    }
};
