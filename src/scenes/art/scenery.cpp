/*
 * Builds the scenery that the meadow and the arena share: trees, the rail, near and far ground,
 * hills and stands with crowds. Trees and crowds are made through Decor and can be hidden by
 * density; the rest is always shown. Trees, hills and stands draw from the context's dice, so
 * their number and order affect everything random that comes after them, while the rail and the
 * ground planes draw nothing.
 */
#include "scenes/art/scenery.h"

#include <cmath>

#include "platform/objects.h"
#include "platform/render.h"
#include "scenes/art/art_parts.h"
#include "scenes/art/dress_context.h"

namespace scene_art {

void Tree(DressContext& art, GameObject* parent, Vector3 at, bool conifer) {
    GameObject* t = art.Decor(parent, "Tree");
    t->transform().SetLocalPosition(at);
    // All the tree's proportions follow from this height. At 6 the trunk ends at 3, and the crown
    // is centred at 3.72, low enough to cover the trunk's top.
    const float h = art.dice.Range(4.5f, 8.0f);
    Part(t, "Trunk", PrimitiveShape::Cylinder, {0, h * 0.25f, 0}, {0.45f, h * 0.5f, 0.45f}, kBark);
    const Color leaf = kLeaf * art.dice.Range(0.8f, 1.15f);
    if (conifer) {
        MeshRenderer* c = Part(t, "Crown", PrimitiveShape::Cone, {0, h * 0.62f, 0}, {h * 0.5f, h * 0.85f, h * 0.5f}, leaf * 0.8f);
        c->pattern = SurfacePattern::Mottled;
        c->patternColor = leaf * 0.6f;
        c->patternScale = 1.5f;
    } else {
        // Two overlapping spheres, centred at 0.62 and 0.8 of the height. They take six more draws
        // than a conifer does, so changing a tree's kind shifts the layout after it.
        for (int i = 0; i < 2; ++i) {
            const float r = h * art.dice.Range(0.42f, 0.55f);
            MeshRenderer* c = Part(t, "Crown", PrimitiveShape::Sphere,
                                   {art.dice.Range(-0.6f, 0.6f), h * (0.62f + 0.18f * static_cast<float>(i)), art.dice.Range(-0.6f, 0.6f)},
                                   {r, r * 0.9f, r}, leaf);
            c->pattern = SurfacePattern::Mottled;
            c->patternColor = leaf * 0.7f;
            c->patternScale = 1.2f;
        }
    }
    BlobShadow(t, {0, 0.04f, 0}, {h * 0.7f, 1, h * 0.7f}, 0.3f);
}

void FenceAndPosts(DressContext& art, GameObject* env, Color fence) {
    GameObject* f = Pivot(env, "Fence", {0, 0, 0});
    for (int side = 0; side < 4; ++side) {
        // Sides 0 to 3 lie at +z, +x, -z and -x of the centre; the even ones run along x.
        const bool alongX = side % 2 == 0;
        const float offset = side < 2 ? art.ring.half : -art.ring.half;
        // Posts start at one corner and step by 7.5. A half-width of 45 gives 13 posts, the last
        // on the far corner, and the 0.01 keeps that one if the sum rounds slightly over. A
        // half-width of 50 gives 14, ending at 47.5, and the rail covers the rest.
        for (float s = -art.ring.half; s <= art.ring.half + 0.01f; s += 7.5f) {
            const Vector3 at = alongX ? Vector3{art.ring.centre.x + s, 0.55f, art.ring.centre.z + offset}
                                      : Vector3{art.ring.centre.x + offset, 0.55f, art.ring.centre.z + s};
            Part(f, "Post", PrimitiveShape::Box, at, {0.18f, 1.1f, 0.18f}, fence);
        }
        const Vector3 size = alongX ? Vector3{2 * art.ring.half, 0.12f, 0.12f} : Vector3{0.12f, 0.12f, 2 * art.ring.half};
        for (float y : {0.5f, 1.0f}) {
            const Vector3 mid = alongX ? Vector3{art.ring.centre.x, y, art.ring.centre.z + offset} : Vector3{art.ring.centre.x + offset, y, art.ring.centre.z};
            Part(f, "Rail", PrimitiveShape::Box, mid, size, fence);
        }
    }
}

// Reaches 700 from the ring's centre on each side, well beyond the hills, which stand at 300 at
// most.
void FarGround(DressContext& art, GameObject* env, Color ground) {
    // A metre below the ring's floor: closer, the two planes fight in the depth buffer far off.
    MeshRenderer* far = Part(env, "FarGround", PrimitiveShape::Plane, {art.ring.centre.x, -1.0f, art.ring.centre.z}, {1400, 1, 1400}, ground * 0.92f);
    far->pattern = SurfacePattern::Mottled;
    far->patternColor = ground * 0.8f;
    far->patternScale = 0.03f;
    far->castShadows = false;
}

Color GroundColour(DressContext& art, GameObject* env, Color colour, SurfacePattern pattern, SurfaceTexture texture, float size) {
    // A Ground that is already there wins: its colour is returned, and the colour, pattern,
    // texture and size passed in are ignored. A Ground without a renderer does not count, and a
    // new floor is built.
    if (Transform* g = env->transform().Find("Ground"))
        if (auto* m = g->gameObject()->GetComponent<MeshRenderer>()) return m->color;
    MeshRenderer* floor = Part(env, "Ground", PrimitiveShape::Plane, art.ring.centre, {size, 1, size}, colour);
    floor->pattern = pattern;
    floor->patternColor = colour * 0.86f;
    floor->patternScale = pattern == SurfacePattern::Checker ? 40 : 0.35f;
    floor->texture = texture;
    floor->castShadows = false;
    return colour;
}

void Hills(DressContext& art, GameObject* env, Color ground) {
    for (int i = 0; i < 14; ++i) {
        // Hills are spaced about 0.449 radians apart, so a shift of up to 0.2 either way varies
        // the gaps without letting two swap places.
        const float a = static_cast<float>(i) / 14.0f * 6.2831853f + art.dice.Range(-0.2f, 0.2f);
        // Measured from the centre without regard to the ring's size, so the hills stay clear only
        // of a ring much smaller than 230.
        const float r = art.dice.Range(230, 300);
        const float size = art.dice.Range(90, 150);
        // Most of the sphere is sunk. At size 100 it is 80 high and centred at -32, so only the
        // top 8 show above the ground.
        MeshRenderer* h = Part(env, "Hill", PrimitiveShape::Sphere,
                               {art.ring.centre.x + std::cos(a) * r, -size * 0.32f, art.ring.centre.z + std::sin(a) * r},
                               {size * 1.6f, size * 0.8f, size}, ground * art.dice.Range(0.75f, 0.95f));
        h->castShadows = false;
        h->pattern = SurfacePattern::Mottled;
        h->patternColor = ground * 0.65f;
        h->patternScale = 0.04f;
    }
}

void Stand(DressContext& art, GameObject* parent, Vector3 at, float yawDegrees, float length) {
    GameObject* s = Pivot(parent, "Stand", at);
    s->transform().SetLocalRotation(Quaternion::Euler(0, yawDegrees, 0));
    const Color concrete{0.72f, 0.72f, 0.74f, 1};
    for (int tier = 0; tier < 5; ++tier) {
        // Each tier is a box standing on the ground, 0.7 higher and 1.2 further back than the one
        // before: tops at 0.5, 1.2, 1.9, 2.6 and 3.3.
        const float y = 0.5f + 0.7f * static_cast<float>(tier);
        Part(s, "Tier", PrimitiveShape::Box, {0, y * 0.5f, 1.2f * static_cast<float>(tier)}, {length, y, 1.2f}, concrete);
        // One group for each tier, so density hides whole rows, each by its own rank. The group
        // stays at the stand's origin, which is why the spectators' positions include the tier's
        // height and depth.
        GameObject* crowd = art.Decor(s, "Crowd");
        // The steps are random, so the number of spectators, and with it the number of draws,
        // depends on the length. Changing a stand's length therefore moves the scenery placed
        // later.
        for (float x = -length * 0.5f + 0.6f; x < length * 0.5f - 0.5f; x += art.dice.Range(0.7f, 1.3f)) {
            const Color shirt = kCrowd[art.dice.Pick(6)];
            Part(crowd, "Spectator", PrimitiveShape::Capsule, {x, y + 0.35f, 1.2f * static_cast<float>(tier) + 0.1f},
                 {0.32f, 0.26f, 0.28f}, shirt);
            Part(crowd, "Face", PrimitiveShape::Sphere, {x, y + 0.78f, 1.2f * static_cast<float>(tier) + 0.1f}, {0.2f, 0.22f, 0.2f}, kSkin);
        }
    }
    Part(s, "Back", PrimitiveShape::Box, {0, 2.5f, 6.2f}, {length, 5.0f, 0.3f}, {0.55f, 0.2f, 0.18f, 1});
    // Half a unit longer than the stand at each end, and tilted by 6 degrees.
    Part(s, "Roof", PrimitiveShape::Box, {0, 5.2f, 3.2f}, {length + 1, 0.2f, 7}, {0.9f, 0.9f, 0.92f, 1}, {-6, 0, 0});
    for (float x : {-length * 0.5f, length * 0.5f}) Part(s, "Pillar", PrimitiveShape::Cylinder, {x, 2.6f, 0.2f}, {0.25f, 5.2f, 0.25f}, concrete);
}

}  // namespace scene_art
