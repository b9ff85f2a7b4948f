#include "scenes/horse_animator.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/horse.h"
#include "platform/render.h"

namespace {
constexpr float kTau = 6.2831853f;
}

float HorseAnimator::StrideAngle(int gear, float speed) {
    static constexpr float kAngles[Locomotion::kGearCount] = {0, 16, 24, 30, 36};
    if (speed < 0.1f) return 0;
    const int g = gear < 0 ? 0 : gear >= Locomotion::kGearCount ? Locomotion::kGearCount - 1 : gear;
    // A horse in gear but still speeding up takes shorter steps.
    return kAngles[g] * Mathf::Clamp01(speed / 1.5f);
}

const float* HorseAnimator::LegOffsets(int gear) {
    // Walk: four beats; trot: diagonal pairs; canter and gallop: hind pair, then fore pair.
    static constexpr float kWalk[kLegs] = {0.25f, 0.75f, 0.0f, 0.5f};
    static constexpr float kTrot[kLegs] = {0.0f, 0.5f, 0.5f, 0.0f};
    static constexpr float kRun[kLegs] = {0.5f, 0.62f, 0.0f, 0.12f};
    if (gear <= 1) return kWalk;
    if (gear == 2) return kTrot;
    return kRun;
}

void HorseAnimator::Idle() {
    idleTime_ += Time::deltaTime();
    const float t = idleTime_;
    // A breath every three and a half seconds lifts the barrel a little.
    const float breath = std::sin(kTau * t / 3.5f);
    if (GameObject* m = model.get()) m->transform().SetLocalPosition({0, 0.012f * breath, 0});
    if (GameObject* s = saddle.get()) s->transform().SetLocalPosition(saddleRest + Vector3{0, 0.012f * breath, 0});
    // The head drifts down and up as it looks about.
    if (GameObject* n = neck.get())
        n->transform().SetLocalRotation(Quaternion::Euler(30.0f + 4.0f * std::sin(kTau * t / 6.0f), 3.0f * std::sin(kTau * t / 9.0f), 0));
    // Now and then a swish of the tail.
    const float swish = std::pow(Mathf::Max(0.0f, std::sin(kTau * t / 4.0f)), 3.0f);
    if (GameObject* tl = tail.get())
        tl->transform().SetLocalRotation(Quaternion::Euler(-22.0f, 0, 4.0f * std::sin(kTau * t / 2.7f) + 22.0f * swish));
    // The ears turn back and forward, one after the other.
    for (int i = 0; i < 2; ++i) {
        GameObject* e = ears[i].get();
        if (!e) continue;
        const float flick = std::pow(Mathf::Max(0.0f, std::sin(kTau * (t / 3.1f + 0.37f * static_cast<float>(i)))), 6.0f);
        e->transform().SetLocalRotation(Quaternion::Euler(-20.0f + 35.0f * flick, 0, (i == 0 ? -7.2f : 7.2f)));
    }
}

void HorseAnimator::LateUpdate() {
    const Locomotion* loco = locomotion.get();
    if (!loco) {
        Idle();
        return;
    }
    const int gear = loco->currentSpeedIndex();
    const float phase = loco->gaitPhase();
    const bool air = loco->isAirborne();
    const float amp = StrideAngle(gear, loco->speed());
    const float* offsets = LegOffsets(gear);

    // The tuck eases in and out over a few frames rather than snapping at take-off and landing.
    const float dt = Time::deltaTime();
    const float target = air ? 1.0f : 0.0f;
    smoothedTuck_ += (target - smoothedTuck_) * Mathf::Clamp01(dt * 14.0f);
    const float tuck = smoothedTuck_;
    const float progress = loco->jumpProgress();

    for (int i = 0; i < kLegs; ++i) {
        const bool fore = i < 2;
        const float s = std::sin(kTau * (phase + offsets[i]));
        // Positive turns about x swing the hoof backwards.
        float hip = -amp * s;
        // The knee folds while the leg swings forward, off the ground.
        float knee = (fore ? 1.0f : -1.0f) * amp * 1.4f * Mathf::Max(0.0f, std::cos(kTau * (phase + offsets[i])));
        // Over the fence: forelegs folded up under the chest, hind legs trailing.
        const float tuckHip = fore ? -55.0f : 40.0f;
        const float tuckKnee = fore ? 115.0f : -70.0f;
        hip = hip + (tuckHip - hip) * tuck;
        knee = knee + (tuckKnee - knee) * tuck;
        if (GameObject* leg = legs[i].get()) leg->transform().SetLocalRotation(Quaternion::Euler(hip, 0, 0));
        if (GameObject* k = knees[i].get()) k->transform().SetLocalRotation(Quaternion::Euler(knee, 0, 0));
    }

    // Nose up leaving the ground, level over the top, nose down to land.
    const float pitch = tuck * (-18.0f + 36.0f * progress);
    // Two beats of rocking per stride at a run, a lighter bob at a walk.
    const float bob = amp > 0 ? (gear >= 3 ? 0.05f : 0.025f) * std::sin(kTau * phase * 2.0f) * (1 - tuck) : 0.0f;
    const Quaternion pose = Quaternion::Euler(pitch, 0, 0);
    if (GameObject* m = model.get()) {
        m->transform().SetLocalRotation(pose);
        m->transform().SetLocalPosition(pivot - pose * pivot + Vector3{0, bob, 0});
    }
    if (GameObject* s = saddle.get()) {
        s->transform().SetLocalPosition(pivot + pose * (saddleRest - pivot) + Vector3{0, bob, 0});
        s->transform().SetLocalRotation(pose);
    }
    if (GameObject* n = neck.get())
        n->transform().SetLocalRotation(Quaternion::Euler(32.0f + amp * 0.2f * std::sin(kTau * phase * 2.0f) - tuck * 14.0f, 0, 0));
    if (GameObject* t = tail.get())
        t->transform().SetLocalRotation(Quaternion::Euler(-25.0f - amp * 0.8f - tuck * 25.0f, 0,
                                                          6.0f * std::sin(kTau * phase)));

    // The shadow stays on the ground and grows fainter and smaller as the horse rises.
    if (MeshRenderer* sh = shadow.get()) {
        Transform& st = sh->transform();
        const Transform& root = transform();
        const Vector3 p = root.position();
        const float height = Mathf::Max(0.0f, p.y - loco->groundHeight);
        st.SetPosition({p.x, loco->groundHeight + 0.03f, p.z});
        const float k = 1.0f / (1.0f + height * 0.35f);
        st.SetLocalScale(Vector3{1.5f, 1, 2.7f} * k);
        sh->color.a = 0.42f * k;
    }
}

void PickupSpinner::Update() {
    t_ += Time::deltaTime();
    const float angle = std::fmod(t_ * degreesPerSecond, 360.0f);
    const float lift = bobHeight * std::sin(t_ * 2.6f);
    for (Transform* child : transform().children()) {
        const std::string& n = child->gameObject()->name();
        if (n == "Coin") {
            child->SetLocalRotation(Quaternion::Euler(0, angle, 0) * Quaternion::Euler(90, 0, 0));
            child->SetLocalPosition({0, lift, 0});
        } else if (n == "Halo") {
            child->SetLocalPosition({0, lift, 0});
        }
    }
}
