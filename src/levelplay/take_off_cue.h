#pragma once
#include <vector>

#include "platform/math.h"
#include "platform/objects.h"

class SpriteRenderer;

// Lets the player see the take-off coming instead of reacting to it. A white bar lies on the ground
// across the current fence's lane at the take-off point for the horse's gear (the middle of the
// window in which a jump clears, `Window`), so it moves out as the gear, and with it the approach
// distance, goes up. While the horse is on the fence's line, a ring round the guide's disc closes
// onto it over the last second before the window opens and flashes for as long as a jump would
// clear: "now". Hidden once the ride has ended.
class TakeOffCue : public Component {
public:
    // Where a jump from the horse's root clears the fence, in metres in front of it along the line.
    struct Window {
        float from = 0;  // farthest
        float to = 0;    // nearest
        float middle() const { return 0.5f * (from + to); }
    };
    // The window of a gear at full speed `speed`, from the locomotion's tuning (horse.h): the ring
    // turns green about G = 1.2 D - v / 30 in front of the fence, D the guide's approach distance,
    // and a jump clears from G + 0.05 v down to G - 0.38 v. A gear without an approach distance has
    // no window (both 0).
    static Window WindowFor(int gear, float speed);
    // How much wider than the disc the closing ring is, `before` seconds before the window opens:
    // 2.5 times a second before, the disc's own size from the window on.
    static float Closing(float before);

    Ref<GameObject> line;    // the bar on the ground (its shape scaled), across the lane along its local z
    Ref<GameObject> ring;    // beside the guide's disc, at its place; its segments are its children,
                             // shown and hidden one by one
    Ref<SpriteRenderer> disc;
    Color ringColor = Color::white();
    Color flashColor{0.1f, 1.0f, 0.2f, 1};

    bool nowShown() const { return now_; }
    void LateUpdate() override;

private:
    void Tint(Color c);
    bool lineShown_ = true, ringShown_ = true, now_ = false;
    int tint_ = -1;
};
