#include "scenes/art/models.h"

#include "platform/objects.h"
#include "platform/render.h"
#include "scenes/art/art_parts.h"
#include "scenes/horse_animator.h"

namespace scene_art {

void DressPickup(GameObject* go) {
    if (go->GetComponent<PickupSpinner>()) return;
    go->AddComponent<PickupSpinner>();
    MeshRenderer* coin = Part(go, "Coin", PrimitiveShape::Cylinder, {0, 0, 0}, {0.6f, 0.08f, 0.6f}, {1.0f, 0.8f, 0.1f, 1},
                              {90, 0, 0});
    coin->emission = 0.35f;
    MeshRenderer* halo = Part(go, "Halo", PrimitiveShape::Sphere, {0, 0, 0}, {0.95f, 0.95f, 0.95f}, {1.0f, 0.85f, 0.3f, 0.22f});
    halo->unlit = true;
    halo->castShadows = false;
    // A warm glow on the ground beneath, so the pick-up is easy to line up with from afar.
    const float height = go->transform().localPosition().y;
    MeshRenderer* glow = Part(go, "GroundGlow", PrimitiveShape::Disc, {0, -height + 0.04f, 0}, {2.2f, 1, 2.2f},
                              {1.0f, 0.8f, 0.25f, 0.6f});
    glow->unlit = true;
    glow->texture = SurfaceTexture::Glow;
    glow->castShadows = false;
}

}  // namespace scene_art
