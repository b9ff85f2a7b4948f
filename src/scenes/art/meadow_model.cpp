/*
 * Lays the meadow's scenery on an environment object: grass, rail and hills, then trees outside
 * the ring and flowers just inside it. Positions are worked out around the origin and moved by the
 * ring's centre when they are used. The shared dice decide the layout, so the order of the draws
 * is part of it.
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

void DressMeadow(GameObject* env, DressContext& art) {
    const Color ground = GroundColour(art, env, {0.33f, 0.58f, 0.24f, 1}, SurfacePattern::Mottled, SurfaceTexture::Grass,
                                      1400);  // into the fog all round
    FenceAndPosts(art, env, {0.45f, 0.3f, 0.16f, 1});
    // Uses the colour GroundColour returned, so the hills match a Ground that was already there.
    Hills(art, env, ground);
    GameObject* trees = Pivot(env, "Trees", {0, 0, 0});
    for (int i = 0; i < 90; ++i) {
        const float a = art.dice.Range(0, 6.2831853f);
        const float r = art.dice.Range(art.ring.half + 10, art.ring.half + 65);
        // The ring is square: push points that fall inside it back out past the rail.
        Vector3 p{std::cos(a) * r, 0, std::sin(a) * r};
        // Scales the point along its own direction until its larger coordinate is 8 past the rail.
        // With a half-width of 50, a tree at 45 degrees and radius 60 stands at (42.4, 42.4),
        // inside the limit of 56, and moves to (58, 58). The radius is at least 10, so the divisor
        // is never zero.
        if (std::fabs(p.x) < art.ring.half + 6 && std::fabs(p.z) < art.ring.half + 6) p = p * ((art.ring.half + 8) / std::max(std::fabs(p.x), std::fabs(p.z)));
        Tree(art, trees, art.ring.centre + p, art.dice.Next() < 0.3f);
    }
    // Wild flowers in clumps along the rail.
    GameObject* patches = Pivot(env, "Flowers", {0, 0, 0});
    for (int i = 0; i < 40; ++i) {
        GameObject* clump = art.Decor(patches, "Clump");
        const float s = art.dice.Range(-art.ring.half + 4, art.ring.half - 4);
        const int side = art.dice.Pick(4);
        // Between 1.5 and 3.5 inside the rail, while s runs along it and stops 4 short of the
        // corners.
        const float in = art.ring.half - art.dice.Range(1.5f, 3.5f);
        const Vector3 at = side == 0 ? Vector3{s, 0, in} : side == 1 ? Vector3{s, 0, -in} : side == 2 ? Vector3{in, 0, s} : Vector3{-in, 0, s};
        clump->transform().SetLocalPosition(art.ring.centre + at);
        Part(clump, "Leaves", PrimitiveShape::Sphere, {0, 0.1f, 0}, {1.3f, 0.35f, 1.1f}, kLeaf);
        for (int k = 0; k < 4; ++k)
            Part(clump, "Bloom", PrimitiveShape::Sphere, {art.dice.Range(-0.45f, 0.45f), 0.28f, art.dice.Range(-0.4f, 0.4f)},
                 {0.18f, 0.14f, 0.18f}, kFlowers[art.dice.Pick(5)]);
    }
}

}  // namespace scene_art
