#pragma once
#include <vector>

#include "platform/math.h"
#include "platform/objects.h"

class SpriteRenderer;

// Gives the jump guide's ring a shape for each of its colours, so that it reads without colour too:
// a quarter of a ring for red, half a ring for yellow, the full ring for green. The arcs are
// segments on the ring's rim, children of its object, in its colour.
class IndicatorShape : public Component {
public:
    static constexpr int kSegments = 16;

    Ref<SpriteRenderer> ring;
    std::vector<Ref<GameObject>> segments;  // round the rim, from the top

    // How many segments a colour shows.
    static int SegmentsFor(const Color& c);

    void LateUpdate() override;

private:
    int shown = -1;
};
