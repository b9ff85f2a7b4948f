#pragma once
#include "platform/objects.h"

// Shows the way to the next fence: its object stands on the jump guide's current hurdle, turned
// like it, so that what it carries (arrows on the ground along the approach line, pointing at the
// fence) marks the line to ride. Hidden once the ride has ended.
class ApproachMarker : public Component {
public:
    void LateUpdate() override;

private:
    bool shown = true;
};
