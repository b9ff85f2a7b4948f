/*
 * Pulls the guide over the horse, turns it to the target fence and restyles the indicator from two
 * measures: the angle between heading and approach line, and the distance to a take-off point that
 * depends on the gear. Until a horse is found, Update only looks for one. The hurdles advance the
 * target through the static instance.
 */
#include "levelplay/navigation_guide.h"

#include <string>

#include "levelplay/game_manager.h"
#include "platform/clock.h"
#include "platform/horse.h"
#include "platform/log.h"
#include "platform/ui_sprite_renderer.h"

// A faster gear needs a longer run-up: the take-off point moves away from the hurdle.
bool NavigationGuide::ApproachDistanceForGear(int gear, float& out) {
    switch (gear) {
        case 1: out = 2.7f; return true;
        case 2: out = 3.0f; return true;
        case 3: out = 4.5f; return true;
        case 4: out = 5.5f; return true;
        default: return false;
    }
}

void NavigationGuide::Awake() { Instance = this; }

void NavigationGuide::OnDestroy() {
    // Another guide may have taken the slot since, so only its own entry is cleared.
    if (Instance == this) Instance = nullptr;
}

void NavigationGuide::Freez() { timer = 2.0f; }

void NavigationGuide::Update() {
    if (!rider) {
        if (GameManager::instance && GameManager::instance->rider) rider = GameManager::instance->rider;
        if (rider) animal = rider->GetComponent<Locomotion>();
        return;
    }

    const float dt = Time::deltaTime();
    Transform& self = transform();
    const Transform& horse = rider->transform();

    const int gear = animal ? animal->currentSpeedIndex() : 0;
    // Gear 0 leaves the last distance standing, 3.5 at the start.
    ApproachDistanceForGear(gear, distance);

    Vector3 p = self.position();
    const Vector3 horsePosition = horse.position();
    // Runs before the freeze check, so a frozen guide still travels with the horse.
    self.SetPosition(Vector3::Lerp(p, {horsePosition.x, p.y, horsePosition.z}, 20.0f * dt));

    if (timer > 0.0f) {
        timer -= dt;
        return;
    }
    if (!currentHurdle) return;
    const Transform& hurdle = currentHurdle->transform();

    p = self.position();
    const Vector3 h = hurdle.position();
    const Vector3 d = Vector3{h.x - p.x, 0.0f, h.z - p.z}.normalized();
    self.SetRotation(Quaternion::Slerp(self.rotation(), Quaternion::LookRotation(d), 10.0f * dt));

    // The approach side lies along the hurdle's right, so a horse riding straight at it heads
    // along -right and reads 0 degrees.
    directionDifference = Vector3::Angle(horse.forward(), -hurdle.right());
    Log::Info(std::to_string(gear));

    // Exactly 20 degrees matches neither rule, so the indicator keeps last frame's colour.
    if (directionDifference > 60.0f)
        jumpIndicator->color = Color::red();
    else if (directionDifference > 20.0f)
        jumpIndicator->color = Color::yellow();

    targetPoint = h + hurdle.right() * distance;
    // In gear 3 the distance is 4.5: being 4.5 away from the point gives 1 - 4.5 / 9 = 0.5, so
    // scale 0.6 and, when aligned, yellow; green needs less than 0.9 away.
    const float closeness = Mathf::Clamp(1.0f - Vector3::Distance(self.position(), targetPoint) / (2.0f * distance), 0.2f, 1.0f);
    jumpIndicator->transform().SetLocalScale(Vector3::one() * (1.2f * closeness));

    if (directionDifference < 20.0f) {
        if (closeness > 0.9f)
            jumpIndicator->color = Color::green();
        else if (closeness > 0.3f)
            jumpIndicator->color = Color::yellow();
        else
            jumpIndicator->color = Color::red();
    }
}
