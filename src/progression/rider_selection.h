#pragma once
// The rider panel. Only the selection value lives here so far; the panel's behaviour is still to come.
#include "platform/objects.h"

class RiderSelection : public Component {
public:
    // Which rider is chosen; lasts while the app runs, never stored.
    static inline int riderIndex = 0;

    static void ResetStatics() { riderIndex = 0; }
};
