#pragma once
// Poses a horse model made of parts to its locomotion: legs swing with the gait and fold over a
// jump, the body rocks and pitches with the stride and the arc, the tail and head follow, and a
// soft shadow stays on the ground under it. A horse without locomotion stands: it breathes, flicks
// its ears and swishes its tail.
#include "platform/objects.h"

class Locomotion;
class MeshRenderer;

class HorseAnimator : public Component {
public:
    static constexpr int kLegs = 4;  // left fore, right fore, left hind, right hind

    Ref<Locomotion> locomotion;
    Ref<GameObject> model;  // rocks and pitches; the parts hang below it
    Ref<GameObject> legs[kLegs];
    Ref<GameObject> knees[kLegs];
    Ref<GameObject> neck;
    Ref<GameObject> tail;
    Ref<GameObject> ears[2];
    Ref<GameObject> saddle;  // carries the rider along with the body's rocking
    Ref<MeshRenderer> shadow;
    Vector3 saddleRest;
    Vector3 pivot{0, 1.15f, 0};  // the body turns about this local point

    // Degrees a leg swings either way at a gear (0 halt .. 4 gallop).
    static float StrideAngle(int gear, float speed);
    // Of each leg, the share of the stride by which it trails the first.
    static const float* LegOffsets(int gear);

    void LateUpdate() override;

private:
    void Idle();
    float smoothedTuck_ = 0;
    float idleTime_ = 0;
};

// Turns and bobs its object's children: the pick-ups' coin and glow.
class PickupSpinner : public Component {
public:
    float degreesPerSecond = 120;
    float bobHeight = 0.08f;
    void Update() override;

private:
    float t_ = 0;
};
