/*
 * Builds a horse from primitive parts on nested pivots and hands the pivots to a HorseAnimator.
 * Whatever hangs below a pivot turns with it: the head with the neck, and each lower leg with its
 * upper leg. The coat colour comes from the horse's plain Body part if it has one, otherwise from
 * the palette by the number in the horse's name, otherwise from a fixed brown.
 */
#include "scenes/art/models.h"

#include "platform/horse.h"
#include "platform/objects.h"
#include "platform/render.h"
#include "platform/screen_view.h"
#include "scenes/art/art_palette.h"
#include "scenes/art/art_parts.h"
#include "scenes/horse_animator.h"

namespace scene_art {

void DressHorse(GameObject* horse, Locomotion* loco, const ArtPalette& palette) {
    // The child named "Model" marks a horse as dressed. Without this check a second call would add
    // another animator and a second set of parts.
    if (horse->transform().Find("Model")) return;
    const Color coat = HidePlainParts(horse, {"Body", "Neck", "Head", "Leg"}, "Body",
                                      ArtPalette::Pick(palette.coats, horse->name(), {0.45f, 0.28f, 0.15f, 1}));
    const Color dark = coat * 0.55f;
    // Takes only the three colour channels from the darkened coat and sets its own alpha, so the
    // mane and tail are opaque.
    const Color mane{dark.r, dark.g, dark.b, 1};

    auto* anim = horse->AddComponent<HorseAnimator>();
    anim->locomotion = loco;
    GameObject* model = Pivot(horse, "Model", {0, 0, 0});
    anim->model = model;

    MeshRenderer* body = Part(model, "Barrel", PrimitiveShape::Capsule, {0, 1.18f, 0}, {0.6f, 0.72f, 0.66f}, coat, {90, 0, 0});
    body->pattern = SurfacePattern::Mottled;
    body->patternColor = coat * 0.92f;
    body->patternScale = 3;
    Part(model, "Chest", PrimitiveShape::Sphere, {0, 1.2f, 0.52f}, {0.62f, 0.7f, 0.62f}, coat);
    Part(model, "Quarters", PrimitiveShape::Sphere, {0, 1.24f, -0.52f}, {0.64f, 0.72f, 0.66f}, coat);
    Part(model, "Cloth", PrimitiveShape::Box, {0, 1.5f, -0.08f}, {0.66f, 0.05f, 0.62f}, kWhite);
    Part(model, "Saddle", PrimitiveShape::Box, {0, 1.54f, -0.08f}, {0.46f, 0.08f, 0.46f}, kTack);

    // The pivot sits at the base of the neck and the parts are offset upwards from it, so a
    // rotation swings the neck from the shoulders rather than about its middle.
    GameObject* neck = Pivot(model, "NeckPivot", {0, 1.38f, 0.68f});
    anim->neck = neck;
    Part(neck, "Neck", PrimitiveShape::Capsule, {0, 0.3f, 0}, {0.3f, 0.36f, 0.4f}, coat);
    Part(neck, "Mane", PrimitiveShape::Box, {0, 0.32f, -0.17f}, {0.07f, 0.62f, 0.1f}, mane);
    GameObject* head = Pivot(neck, "HeadPivot", {0, 0.66f, 0.02f});
    head->transform().SetLocalRotation(Quaternion::Euler(70, 0, 0));  // with the neck's lean: nose down
    Part(head, "Skull", PrimitiveShape::Box, {0, 0.02f, 0.18f}, {0.26f, 0.26f, 0.38f}, coat);
    Part(head, "Muzzle", PrimitiveShape::Box, {0, -0.03f, 0.42f}, {0.2f, 0.2f, 0.22f}, coat * 0.85f);
    Part(head, "Nose", PrimitiveShape::Box, {0, -0.04f, 0.53f}, {0.18f, 0.16f, 0.03f}, kHoof);
    int ear = 0;
    for (float x : {-0.08f, 0.08f}) {
        // Ear 0 is the one at negative x. The roll of x * 90 tilts the two by 7.2 degrees in
        // opposite directions.
        anim->ears[ear++] =
            Part(head, "Ear", PrimitiveShape::Cone, {x, 0.18f, 0.04f}, {0.07f, 0.16f, 0.05f}, coat, {-20, 0, x * 90})
                ->gameObject();
        // 1.6 times 0.08 puts the eyes at 0.128 from the middle, just at the skull's sides, which
        // are at 0.13.
        Part(head, "Eye", PrimitiveShape::Sphere, {x * 1.6f, 0.06f, 0.22f}, {0.05f, 0.05f, 0.05f}, kHoof);
    }
    Part(head, "Bridle", PrimitiveShape::Box, {0, 0.0f, 0.3f}, {0.28f, 0.05f, 0.05f}, kTack);

    GameObject* tail = Pivot(model, "TailPivot", {0, 1.4f, -0.98f});
    anim->tail = tail;
    Part(tail, "Tail", PrimitiveShape::Capsule, {0, -0.38f, 0}, {0.13f, 0.36f, 0.1f}, mane);

    // Legs: hip or shoulder pivots, each with a knee pivot halfway down.
    const Vector3 roots[HorseAnimator::kLegs] = {{-0.17f, 1.02f, 0.55f}, {0.17f, 1.02f, 0.55f},
                                                 {-0.17f, 1.06f, -0.55f}, {0.17f, 1.06f, -0.55f}};
    for (int i = 0; i < HorseAnimator::kLegs; ++i) {
        // The roots list the front pair first, then the hind pair, with negative x first in each.
        // The animator's legs and knees take the same order.
        const bool hind = i >= 2;
        const float upperLen = hind ? 0.56f : 0.52f;
        GameObject* leg = Pivot(model, "LegPivot", roots[i]);
        Part(leg, "Upper", PrimitiveShape::Capsule, {0, -upperLen * 0.5f, 0}, {hind ? 0.17f : 0.14f, upperLen * 0.5f, 0.17f}, coat);
        GameObject* knee = Pivot(leg, "KneePivot", {0, -upperLen, 0});
        // What is left of the root's height after the upper leg and a hoof of 0.06. In front that
        // is 1.02 - 0.52 - 0.06 = 0.44, and behind 1.06 - 0.56 - 0.06 = 0.44, so the knees are
        // level at 0.5 and the hooves end at height 0. Change a root or an upper length and the
        // hooves still meet the ground.
        const float lowerLen = roots[i].y - upperLen - 0.06f;
        Part(knee, "Lower", PrimitiveShape::Cylinder, {0, -lowerLen * 0.5f, 0}, {0.085f, lowerLen, 0.09f}, coat * 0.9f);
        // Legs 0 and 3 get the white socks: one front leg and the hind leg diagonally opposite.
        Part(knee, "Sock", PrimitiveShape::Cylinder, {0, -lowerLen + 0.05f, 0}, {0.1f, 0.1f, 0.1f}, i % 3 == 0 ? kWhite : coat * 0.8f);
        Part(knee, "Hoof", PrimitiveShape::Cylinder, {0, -lowerLen - 0.03f, 0.01f}, {0.12f, 0.06f, 0.13f}, kHoof);
        anim->legs[i] = leg;
        anim->knees[i] = knee;
    }

    // Looks under the horse itself, while the saddle built above hangs under Model. Its rest
    // position is read now, so the object must already be in its place when the horse is dressed.
    if (Transform* saddle = horse->transform().Find("Saddle")) {
        anim->saddle = saddle->gameObject();
        anim->saddleRest = saddle->localPosition();
    }
    // A shadow of its own under the horse; not a child of the model, so it stays on the ground.
    anim->shadow = BlobShadow(horse, {0, 0.03f, 0}, {1.5f, 1, 2.7f}, 0.42f);
    // Only a horse with a Locomotion is named as a screen figure; one that just stands gets the
    // same model without the names.
    if (loco) {
        ScreenFigure::Name(horse, "horse");
        ScreenFigure::Name(anim->shadow->gameObject(), "horse shadow");
    }
}

}  // namespace scene_art
