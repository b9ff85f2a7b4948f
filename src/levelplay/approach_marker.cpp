/*
 * Puts the marker on the guide's current hurdle after each update and shows it until the ride is
 * over.
 */
#include "levelplay/approach_marker.h"

#include "levelplay/game_manager.h"
#include "levelplay/navigation_guide.h"

void ApproachMarker::LateUpdate() {
    const NavigationGuide* guide = NavigationGuide::Instance;
    const GameObject* target = guide ? guide->currentHurdle.get() : nullptr;
    const bool show = target && !(GameManager::instance && GameManager::instance->isGameOver);
    if (show) transform().SetPositionAndRotation(target->transform().position(), target->transform().rotation());
    if (show == shown) return;
    shown = show;
    Transform& t = transform();
    // Only the children are switched: the object itself stays active, so LateUpdate keeps running
    // and can show them again.
    for (int i = 0; i < t.childCount(); ++i) t.GetChild(i)->gameObject()->SetActive(show);
}
