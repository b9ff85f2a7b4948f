#include "scenes/rider_figure.h"

namespace {
struct Place {
    Vector3 at;  // the left side's; the right side's mirrors x
    Vector3 euler;
};
struct Pose {
    Place torso, arm, hand, thigh, boot;
};
// Sitting: the thighs along the horse's sides, the boots under them in the stirrups. Standing: the
// legs straight under the hips, up into the jacket, and the arms hanging.
constexpr Pose kSitting{{{0, 0.08f, -0.05f}, {14, 0, 0}},
                        {{-0.19f, 0.33f, 0.14f}, {-60, 0, 0}},
                        {{-0.12f, 0.22f, 0.32f}, {}},
                        {{-0.27f, 0.0f, 0.12f}, {70, 0, 8}},
                        {{-0.35f, -0.28f, 0.2f}, {-10, 0, 0}}};
constexpr Pose kStanding{{{0, 0.08f, 0}, {}},
                         {{-0.21f, 0.30f, 0}, {0, 0, -4}},
                         {{-0.22f, 0.11f, 0.01f}, {}},
                         {{-0.09f, -0.02f, 0}, {}},
                         {{-0.09f, -0.36f, 0.02f}, {}}};

void Put(const Ref<GameObject>& part, const Place& p, float side) {
    if (!part) return;
    part->transform().SetLocalPosition({p.at.x * side, p.at.y, p.at.z});
    part->transform().SetLocalRotation(Quaternion::Euler(p.euler.x, p.euler.y * side, p.euler.z * side));
}
}  // namespace

void RiderFigure::SetStanding(bool standing) {
    standing_ = standing;
    const Pose& pose = standing ? kStanding : kSitting;
    Put(torso, pose.torso, 1);
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? 1.0f : -1.0f;
        Put(arms[i], pose.arm, side);
        Put(hands[i], pose.hand, side);
        Put(thighs[i], pose.thigh, side);
        Put(boots[i], pose.boot, side);
    }
    if (reins) reins->SetActive(!standing);
}
