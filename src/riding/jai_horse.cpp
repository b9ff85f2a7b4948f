#include "riding/jai_horse.h"

#include "levelplay/game_manager.h"

void JAIHorse::Update() {
    // A waypoint destroyed under the runner (a lost level removes the path) ends the path too; the
    // level controller ignores the report when the level is already over.
    if (!wayPoint || wayPoint->destroyed() || wayPoint->gameObject()->destroyed()) {
        if (GameManager::instance) GameManager::instance->SetLevelComplete();
        SetEnabled(false);
        Object::Destroy(this);
        return;
    }

    // The report waits for the next frame, so at most one waypoint is passed per frame.
    const float d = Vector3::Distance(transform().position(), wayPoint->transform().position());
    if (d < wayPoint->stopingDistance) {
        GameObject* next = wayPoint->next.get();
        wayPoint = (next && !next->destroyed()) ? next->GetComponent<JWayPoint>() : nullptr;
    }
}
