/*
 * Dresses a hurdle by reading its colliders: the solid boxes give the wing stands, the trigger box
 * gives the width, and each bar's own box gives its pole. Everything but the poles hangs under one
 * "Dressing" child, which also marks the hurdle as done. The colliders themselves are not changed.
 */
#include "scenes/art/models.h"

#include "levelplay/hurdle_pipe.h"
#include "platform/objects.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/screen_view.h"
#include "scenes/art/art_parts.h"
#include "scenes/art/dress_context.h"

namespace scene_art {

void DressHurdle(GameObject* go, DressContext& art) {
    if (go->transform().Find("Dressing")) return;
    ScreenFigure::Name(go, "fence");
    // The trigger's z size is the width, and 4 stands in when there is no trigger. It is found
    // before anything is built because bars without a box, the flowers and the shadow all depend
    // on it.
    float width = 4;
    for (auto* c : go->GetComponents<BoxCollider>())
        if (c->isTrigger) width = c->size.z;
    GameObject* d = Pivot(go, "Dressing", {0, 0, 0});
    const Color red{0.82f, 0.14f, 0.12f, 1};
    // Wing stands where the hurdle's solid boxes are, banded up their height.
    for (auto* c : go->GetComponents<BoxCollider>()) {
        if (c->isTrigger) continue;
        const Vector3 at = c->center;
        const Vector3 size = c->size;
        // The box is turned 90 degrees about z, so its height goes in the x slot and its thickness
        // in the y slot; once turned it matches the collider. The stripe scale follows the height:
        // 1.2 / 0.3 gives 4.
        MeshRenderer* post = Part(d, "Wing", PrimitiveShape::Box, at, {size.y, size.x, size.z}, kWhite, {0, 0, 90});
        post->pattern = SurfacePattern::Stripes;
        post->patternColor = red;
        post->patternScale = size.y / 0.3f;
        // The foot and finial take only z and the height from the collider, so they fit a box that
        // stands on the ground at x = 0.
        Part(d, "Foot", PrimitiveShape::Box, {0, 0.06f, at.z}, {1.2f, 0.12f, size.z + 0.1f}, kWhite);
        Part(d, "Finial", PrimitiveShape::Sphere, {0, size.y + 0.1f, at.z}, {0.26f, 0.26f, 0.26f}, red);
    }
    // The bars: striped poles along the lane, on the bar objects so that they fall with them.
    int n = 0;
    for (Transform* child : go->transform().children()) {
        GameObject* bar = child->gameObject();
        // Passes over the Dressing child just added, which has no HurdlePipe, and bars that
        // already have a pole. Skipped children do not advance n, so the colours alternate from
        // bar to bar.
        if (!bar->GetComponent<HurdlePipe>() || bar->transform().Find("Pole")) continue;
        const auto* box = bar->GetComponent<BoxCollider>();
        const Vector3 size = box ? box->size : Vector3{0.1f, 0.1f, width};
        // The same swap as on the wings, this time about y: the bar's length along z goes in the x
        // slot. The pole is 1.2 times as thick as its collider.
        MeshRenderer* pole = Part(bar, "Pole", PrimitiveShape::Box, {0, 0, 0}, {size.z, size.y * 1.2f, size.x * 1.2f}, kWhite,
                                  {0, 90, 0});
        pole->pattern = SurfacePattern::Stripes;
        pole->patternColor = n % 2 ? red : Color{0.15f, 0.3f, 0.75f, 1};
        pole->patternScale = size.z / 0.5f;
        ++n;
    }
    // A box of flowers on the landing side, under the lowest bar.
    GameObject* flowers = art.Decor(d, "FlowerBox");
    flowers->transform().SetLocalPosition({-0.55f, 0, 0});
    MeshRenderer* trough = Part(flowers, "Trough", PrimitiveShape::Box, {0, 0.14f, 0}, {0.4f, 0.28f, width * 0.92f}, {0.3f, 0.42f, 0.2f, 1});
    trough->pattern = SurfacePattern::Stripes;
    trough->patternColor = {0.25f, 0.36f, 0.17f, 1};
    // A width of 4 gives 10 blooms, 0.352 apart from -1.584 to 1.584, inside a trough that ends at
    // 1.84. A width under 0.4 gives none, and the loop with its division is skipped.
    const int blooms = static_cast<int>(width * 2.5f);
    for (int i = 0; i < blooms; ++i) {
        const float z = -width * 0.44f + width * 0.88f * (static_cast<float>(i) + 0.5f) / static_cast<float>(blooms);
        Part(flowers, "Bloom", PrimitiveShape::Sphere, {art.dice.Range(-0.1f, 0.1f), 0.34f, z}, Vector3{1, 0.8f, 1} * art.dice.Range(0.16f, 0.24f),
             kFlowers[art.dice.Pick(5)]);
    }
    BlobShadow(d, {0, 0.025f, 0}, {2.0f, 1, width + 1.6f}, 0.32f);
}

}  // namespace scene_art
