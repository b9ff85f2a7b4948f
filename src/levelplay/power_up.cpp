#include "levelplay/power_up.h"

#include "levelplay/game_manager.h"
#include "levelplay/navigation_guide.h"
#include "platform/physics.h"
#include "platform/scenes.h"

void PowerUp::OnTriggerEnter(Collider& other) {
    NavigationGuide* guide = NavigationGuide::Instance;
    Transform* parent = transform().parent();
    if (!guide || !parent || guide->currentHurdle != parent->gameObject()) return;
    if (!other.transform().root()->gameObject()->CompareTag("Animal")) return;
    Pickup();
}

void PowerUp::Pickup() {
    // Destroying waits for the end of the frame; a second touch in the same step must not pay again.
    if (gameObject()->destroyed()) return;
    GameManager::instance->collectedCash += 100;
    Templates::Instantiate(pickupEffect, transform().position(), transform().rotation());
    Object::Destroy(gameObject());
}
