/*
 * Lays the arena's scenery on an environment object, placing everything from the centre and
 * half-width of the ring in the shared context. Flat ground, rail and hills come first, then
 * stands, boards, flags and trees. The random choices come from the context's dice in the order
 * the code runs, so adding or removing a draw changes whatever is placed after it.
 */
#include "scenes/art/models.h"

#include <algorithm>
#include <cmath>

#include "platform/objects.h"
#include "platform/render.h"
#include "scenes/art/art_parts.h"
#include "scenes/art/dress_context.h"
#include "scenes/art/scenery.h"

namespace scene_art {

void DressArena(GameObject* env, DressContext& art) {
    // The floor reaches 6 units past the rail on each side. An environment that already has a
    // rendered Ground keeps it, and this call builds no floor.
    const Color ground = GroundColour(art, env, {0.86f, 0.76f, 0.55f, 1}, SurfacePattern::Mottled, SurfaceTexture::None,
                                      2 * art.ring.half + 12);
    FarGround(art, env, {0.34f, 0.52f, 0.25f, 1});
    FenceAndPosts(art, env, kWhite);
    Hills(art, env, {0.34f, 0.52f, 0.25f, 1});
    GameObject* stands = Pivot(env, "Stands", {0, 0, 0});
    // Stands face the ring from behind two of its sides.
    const float standLength = std::min(36.0f, art.ring.half * 0.55f);
    for (int i = 0; i < 3; ++i) {
        // Three stands to a side, at -0.66, 0 and 0.66 of the half-width. With a half-width of 50
        // they are centred at -33, 0 and 33 and are 27.5 long, which leaves gaps of 5.5.
        const float x = art.ring.half * 0.66f * static_cast<float>(i - 1);
        Stand(art, stands, art.ring.centre + Vector3{x, 0, art.ring.half + 4}, 0, standLength);
        Stand(art, stands, art.ring.centre + Vector3{-art.ring.half - 4, 0, x}, -90, standLength);
    }
    // Sponsor boards along the rail and flags at the corners.
    GameObject* boards = Pivot(env, "Boards", {0, 0, 0});
    for (int i = 0; i < 24; ++i) {
        GameObject* b = art.Decor(boards, "Board");
        // Twelve boards share each of the two sides, centred in equal slots that stop 6 short of
        // the corners. With a half-width of 50 they run from about -40.3 to 40.3, 7.33 apart, so
        // the panels, 5 long, never touch.
        const float s = -art.ring.half + 6 + (2 * art.ring.half - 12) * (static_cast<float>(i % 12) + 0.5f) / 12.0f;
        const bool far = i < 12;
        b->transform().SetLocalPosition(art.ring.centre + (far ? Vector3{s, 0, art.ring.half - 1.2f} : Vector3{-art.ring.half + 1.2f, 0, s}));
        b->transform().SetLocalRotation(Quaternion::Euler(0, far ? 0.0f : -90.0f, 0));
        const Color c = kCrowd[art.dice.Pick(6)];
        MeshRenderer* m = Part(b, "Panel", PrimitiveShape::Box, {0, 0.45f, 0}, {5, 0.8f, 0.1f}, c);
        m->pattern = SurfacePattern::Stripes;
        m->patternColor = kWhite;
        m->patternScale = 0.6f;
    }
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            GameObject* f = Pivot(env, "Flag", art.ring.centre + Vector3{sx * (art.ring.half + 2), 0, sz * (art.ring.half + 2)});
            Part(f, "Pole", PrimitiveShape::Cylinder, {0, 4, 0}, {0.12f, 8, 0.12f}, kWhite);
            Part(f, "Cloth", PrimitiveShape::Box, {0.8f, 7.3f, 0}, {1.6f, 1.0f, 0.04f}, kCrowd[art.dice.Pick(6)]);
        }
    GameObject* trees = Pivot(env, "Trees", {0, 0, 0});
    for (int i = 0; i < 40; ++i) {
        const float a = art.dice.Range(0, 6.2831853f);
        // The ring's corners lie at 1.414 times the half-width, so the nearest trees stay outside
        // them only while the half-width is below about 67.
        const float r = art.dice.Range(art.ring.half + 28, art.ring.half + 80);
        Tree(art, trees, art.ring.centre + Vector3{std::cos(a) * r, 0, std::sin(a) * r}, art.dice.Next() < 0.5f);
    }
    (void)ground;
}

}  // namespace scene_art
