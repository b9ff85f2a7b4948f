#pragma once
#include <string>

#include "platform/objects.h"

// The pick-up on a hurdle: worth 100 cash to the horse that touches it while its hurdle is the
// jump guide's target.
class PowerUp : public Component {
public:
    // Template of the effect spawned where the pick-up was taken.
    std::string pickupEffect;

    void OnTriggerEnter(Collider& other) override;
    void Pickup();
};
