/*
 * Decides each frame whether the rider must turn left or right for the current fence and switches
 * two arrows to match. LateUpdate finds the fence and horse, SideTowards picks the point to aim
 * at, and SideFor compares its direction with the heading.
 */
#include "levelplay/turn_cue.h"

#include <cmath>

#include "levelplay/approach_line.h"
#include "levelplay/game_manager.h"
#include "levelplay/navigation_guide.h"

namespace {
// Degrees from +z towards +x, ignoring height: (1, 0, 0) gives 90.
float Yaw(Vector3 v) { return std::atan2(v.x, v.z) * Mathf::Rad2Deg; }
}  // namespace

int TurnCue::SideFor(Vector3 position, Vector3 forward, Vector3 point, float within) {
    const Vector3 to = point - position;
    // A vector with almost no ground length has no usable direction.
    if (to.x * to.x + to.z * to.z < 1e-6f || forward.x * forward.x + forward.z * forward.z < 1e-6f) return 0;
    // The difference takes the short way round: from 170 to -170 it is 20, not -340.
    const float off = Mathf::DeltaAngle(Yaw(forward), Yaw(to));  // positive to the right
    if (off > within) return 1;
    if (off < -within) return -1;
    return 0;
}

int TurnCue::SideTowards(const Transform& hurdle, Vector3 position, Vector3 forward, float within) {
    const ApproachLine line = ApproachLine::Of(hurdle);
    if (line.Holds(position, forward)) return 0;
    return SideFor(position, forward, line.Aim(position), within);
}

void TurnCue::LateUpdate() {
    int side = 0;
    const NavigationGuide* guide = NavigationGuide::Instance;
    const GameObject* target = guide ? guide->currentHurdle.get() : nullptr;
    const GameManager* game = GameManager::instance;
    const GameObject* horse = game ? game->rider.get() : nullptr;
    if (target && horse && !game->isGameOver) {
        side = SideTowards(target->transform(), horse->transform().position(), horse->transform().forward(), showWithin);
    }
    if (side == shown) return;
    shown = side;
    if (GameObject* l = left.get()) l->SetActive(side < 0);
    if (GameObject* r = right.get()) r->SetActive(side > 0);
}
