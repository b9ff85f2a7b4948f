#include "riding/steering_help.h"

#include <cmath>

#include "common/stored_keys.h"
#include "levelplay/approach_line.h"
#include "levelplay/game_manager.h"
#include "levelplay/navigation_guide.h"
#include "platform/horse.h"
#include "platform/store.h"

namespace {
float Yaw(Vector3 v) { return std::atan2(v.x, v.z) * Mathf::Rad2Deg; }
// Steering smaller than this is the player's hands at rest.
constexpr float kAtRest = 0.02f;
// No help over the last strides: the line is the ring's business there, and past the fence there
// is no line.
constexpr float kNearest = 2.0f;
}  // namespace

float SteeringHelp::AssistFor(const ApproachLine& line, Vector3 position, Vector3 forward, float player) const {
    const float along = line.Along(position);
    if (along < kNearest || forward.x * forward.x + forward.z * forward.z < 1e-8f) return 0.0f;
    const Vector3 point = line.PointAt(Mathf::Max(along - lookAhead, 0.0f));
    const Vector3 to{point.x - position.x, 0, point.z - position.z};
    if (to.sqrMagnitude() < 1e-6f) return 0.0f;
    const float off = Mathf::DeltaAngle(Yaw(forward), Yaw(to));  // positive: the line lies to the right
    if (std::fabs(off) > engageWithin) return 0.0f;
    const float help = Mathf::Clamp(off * gain, -most, most);
    if (std::fabs(player) <= kAtRest) return help;
    // The player steers: against the help it lets go, with it it only tops the player up.
    if ((player > 0) != (help > 0)) return 0.0f;
    const float topUp = Mathf::Max(std::fabs(help) - std::fabs(player), 0.0f);
    return help > 0 ? topUp : -topUp;
}

void SteeringHelp::Start() {
    on_ = forThisRun.value_or(Store::GetInt(StoredKeys::kSteeringHelp, StoredKeys::kOnDefault) != 0);
}

void SteeringHelp::Update() {
    const GameManager* game = GameManager::instance;
    GameObject* horse = game ? game->rider.get() : nullptr;
    Locomotion* legs = horse ? horse->GetComponent<Locomotion>() : nullptr;
    if (legs != helped_.get()) {
        Release();
        helped_ = legs;
    }
    const NavigationGuide* guide = NavigationGuide::Instance;
    const GameObject* target = guide ? guide->currentHurdle.get() : nullptr;
    if (!legs || !on_ || !target || game->isGameOver) {
        Release();
        return;
    }
    const Transform& t = horse->transform();
    legs->assist = AssistFor(ApproachLine::Of(target->transform()), t.position(), t.forward(), legs->steering.Value().x);
}

void SteeringHelp::OnDisable() { Release(); }

void SteeringHelp::Release() {
    if (Locomotion* legs = helped_.get()) legs->assist = 0.0f;
}
