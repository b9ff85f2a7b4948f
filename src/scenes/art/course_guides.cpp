#include "scenes/art/models.h"

#include <cmath>

#include "platform/objects.h"
#include "platform/render.h"
#include "platform/screen_view.h"
#include "platform/sprite_library.h"
#include "platform/ui_sprite_renderer.h"
#include "scenes/art/art_parts.h"
#include "scenes/indicator_shape.h"

namespace scene_art {

// Arrows on the ground along the approach line of the next fence, pointing at it: a cool blue that
// no pick-up or colour of the guide's ring shares.
void DressApproachMarker(GameObject* go) {
    ScreenFigure::Name(go, "approach arrows");
    const Color blue{0.15f, 0.55f, 1.0f, 0.85f};
    for (int i = 0; i < 3; ++i) {
        GameObject* arrow = Pivot(go, "Arrow", {5.0f + 3.5f * static_cast<float>(i), 0.03f, 0});
        for (float side : {-1.0f, 1.0f}) {
            // Two strokes of a chevron whose point lies towards the fence (local -x).
            MeshRenderer* m = Part(arrow, "Stroke", PrimitiveShape::Box, {0.3f, 0, side * 0.35f}, {0.18f, 0.03f, 1.0f}, blue,
                                   {0, side * 40.0f, 0});
            m->unlit = true;
            m->castShadows = false;
        }
    }
}

// The guide's ring: segments round it that show how much of it is lit.
void DressJumpIndicator(GameObject* go, SpriteRenderer* ring) {
    auto* shape = go->AddComponent<IndicatorShape>();
    shape->ring = ring;
    const float radius = 0.58f;  // of the sprite's size at scale 1: a halo just outside its disc
    const SpriteArt* art = SpriteLibrary::Find(ring->sprite);
    const float size = art ? art->worldSize : 1.0f;
    for (int i = 0; i < IndicatorShape::kSegments; ++i) {
        const float a = 6.2831853f * (static_cast<float>(i) + 0.5f) / IndicatorShape::kSegments;
        const float r = radius * size;
        // In the sprite's own x-y plane, from the top round to the right, clear of the disc and a
        // little in front of it (towards the rider and the camera behind), so the disc never tints them.
        MeshRenderer* m = Part(go, "Segment", PrimitiveShape::Box, {std::sin(a) * r, std::cos(a) * r, -0.04f * size},
                               {0.23f * size, 0.1f * size, 0.03f * size}, ring->color, {0, 0, -a * 57.29578f});
        m->unlit = true;
        m->castShadows = false;
        shape->segments.push_back(m->gameObject());
    }
}

}  // namespace scene_art
