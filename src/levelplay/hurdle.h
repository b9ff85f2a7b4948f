#pragma once
#include "platform/objects.h"

class HurdlePipe;

// A jump of the course that judges itself: any contact with it or its bars marks it knocked, and an
// entry while it is the jump guide's target moves the guide on and is judged half a second later.
class Hurdle : public Component {
public:
    // This hurdle's pick-up, a direct child carrying a PowerUp.
    Ref<GameObject> powerUp;
    // Set by the course set-up on the last hurdle of the running course only.
    bool isFinal = false;
    // Whether the hurdle was still untouched at the moment it was entered.
    bool hurdleCleared = false;
    // Its place in the running course, from 1; set by the course set-up.
    int number = 0;
    // Set by the course set-up; empty on the last hurdle.
    Ref<Hurdle> nextHurdle;

    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& contact) override;
    // The judgement; runs as the delayed call scheduled by the entry.
    void CheckState();

    // Entered as the target (and so judged, or about to be, half a second later).
    bool entered() const { return hurdleDone; }
    // Judged, clean or knocked. A knocked hurdle removes its component, so its object carries
    // none from then on.
    bool judged() const { return judged_; }
    bool knocked() const { return judged_ && hadCollisions; }

private:
    friend class HurdlePipe;
    // Never cleared: a brush on the way to another hurdle already counts as a knock.
    bool hadCollisions = false;
    bool hurdleDone = false;
    bool judged_ = false;
};
