#include "scenes/scene_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "levelplay/approach_marker.h"
#include "levelplay/hurdle.h"
#include "levelplay/hurdle_pipe.h"
#include "levelplay/power_up.h"
#include "platform/device.h"
#include "platform/horse.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/screen_view.h"
#include "platform/sprite_library.h"
#include "platform/ui_sprite_renderer.h"
#include "scenes/horse_animator.h"
#include "scenes/indicator_shape.h"
#include "scenes/showcase_horse.h"
#include "scenes/rider_figure.h"
#include "scenes/ring_area.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/stable_data.h"

namespace {
// The ride's ring: its centre and the half-width of the rail around it, set for each scene from
// where its hurdles and horses stand, so that every course lies inside the rail.
Vector3 ringCentre{20, 0, 40};
float ringHalf = 75;

const Color kWhite{0.95f, 0.95f, 0.93f, 1};
const Color kHoof{0.16f, 0.13f, 0.11f, 1};
const Color kTack{0.28f, 0.16f, 0.08f, 1};
const Color kSkin{0.93f, 0.76f, 0.62f, 1};
const Color kBoot{0.08f, 0.07f, 0.07f, 1};
const Color kBark{0.36f, 0.25f, 0.15f, 1};
const Color kLeaf{0.22f, 0.45f, 0.18f, 1};
const Color kFlowers[] = {{0.92f, 0.2f, 0.25f, 1}, {0.98f, 0.82f, 0.2f, 1}, {0.95f, 0.95f, 0.95f, 1},
                          {0.6f, 0.3f, 0.85f, 1},  {1.0f, 0.5f, 0.15f, 1}};
const Color kCrowd[] = {{0.85f, 0.2f, 0.2f, 1}, {0.2f, 0.35f, 0.8f, 1}, {0.95f, 0.85f, 0.3f, 1},
                        {0.9f, 0.9f, 0.9f, 1},  {0.25f, 0.6f, 0.3f, 1}, {0.5f, 0.3f, 0.6f, 1}};

// Same layout on every run: a small LCG rather than the process's random source.
struct Dice {
    uint32_t s;
    float Next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
    int Pick(int n) { return std::min(n - 1, static_cast<int>(Next() * static_cast<float>(n))); }
};

struct Decoration {
    Ref<GameObject> object;
    float rank;  // shown while the density is above it
};
std::vector<Decoration>& Decorations() {
    static std::vector<Decoration> v;
    return v;
}

struct Palette {
    std::vector<Color> coats, jackets;
};
Palette& Colours() {
    static Palette p;
    return p;
}

// "Horse 2 Name" -> 2; -1 when the name carries no index.
int IndexInName(const std::string& name) {
    const size_t sp = name.find(' ');
    if (sp == std::string::npos) return -1;
    int v = 0;
    size_t i = sp + 1;
    if (i >= name.size() || name[i] < '0' || name[i] > '9') return -1;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) v = v * 10 + (name[i] - '0');
    return v;
}

Color FromPalette(const std::vector<Color>& list, const std::string& name, Color fallback) {
    const int i = IndexInName(name);
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : fallback;
}

float CurrentDensity() { return SceneArt::SceneryDensity(QualitySettings::GetQualityLevel()); }

// A decorative group: hidden at lower quality levels according to its rank.
GameObject* Decor(GameObject* parent, std::string name, Dice& dice) {
    GameObject* go = GameObject::Create(std::move(name), &parent->transform());
    const float rank = dice.Next();
    Decorations().push_back({go, rank});
    go->SetActive(rank < CurrentDensity());
    return go;
}

GameObject* Pivot(GameObject* parent, std::string name, Vector3 at) {
    GameObject* go = GameObject::Create(std::move(name), &parent->transform());
    go->transform().SetLocalPosition(at);
    return go;
}

MeshRenderer* Part(GameObject* parent, const char* name, PrimitiveShape shape, Vector3 at, Vector3 size, Color color,
                   Vector3 euler = {}) {
    return AddMeshPart(parent, name, shape, at, size, color, Quaternion::Euler(euler.x, euler.y, euler.z));
}

MeshRenderer* BlobShadow(GameObject* parent, Vector3 at, Vector3 size, float alpha) {
    MeshRenderer* m = Part(parent, "Shadow", PrimitiveShape::Disc, at, size, {0, 0, 0, alpha});
    m->unlit = true;
    m->texture = SurfaceTexture::Blob;
    m->castShadows = false;
    return m;
}

// Hides the simple parts that the art replaces; they stay for runs without a window.
Color HidePlainParts(GameObject* go, std::initializer_list<const char*> names, const char* colourOf, Color fallback) {
    Color c = fallback;
    for (Transform* child : go->transform().children()) {
        GameObject* part = child->gameObject();
        const bool listed = std::any_of(names.begin(), names.end(), [&](const char* n) { return part->name() == n; });
        if (!listed) continue;
        if (auto* m = part->GetComponent<MeshRenderer>()) {
            if (part->name() == colourOf) c = m->color;
            m->SetEnabled(false);
        }
    }
    return c;
}

// ---- horse ------------------------------------------------------------------------------------------

void DressHorse(GameObject* horse, Locomotion* loco) {
    if (horse->transform().Find("Model")) return;
    const Color coat = HidePlainParts(horse, {"Body", "Neck", "Head", "Leg"}, "Body",
                                      FromPalette(Colours().coats, horse->name(), {0.45f, 0.28f, 0.15f, 1}));
    const Color dark = coat * 0.55f;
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
        anim->ears[ear++] =
            Part(head, "Ear", PrimitiveShape::Cone, {x, 0.18f, 0.04f}, {0.07f, 0.16f, 0.05f}, coat, {-20, 0, x * 90})
                ->gameObject();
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
        const bool hind = i >= 2;
        const float upperLen = hind ? 0.56f : 0.52f;
        GameObject* leg = Pivot(model, "LegPivot", roots[i]);
        Part(leg, "Upper", PrimitiveShape::Capsule, {0, -upperLen * 0.5f, 0}, {hind ? 0.17f : 0.14f, upperLen * 0.5f, 0.17f}, coat);
        GameObject* knee = Pivot(leg, "KneePivot", {0, -upperLen, 0});
        const float lowerLen = roots[i].y - upperLen - 0.06f;
        Part(knee, "Lower", PrimitiveShape::Cylinder, {0, -lowerLen * 0.5f, 0}, {0.085f, lowerLen, 0.09f}, coat * 0.9f);
        Part(knee, "Sock", PrimitiveShape::Cylinder, {0, -lowerLen + 0.05f, 0}, {0.1f, 0.1f, 0.1f}, i % 3 == 0 ? kWhite : coat * 0.8f);
        Part(knee, "Hoof", PrimitiveShape::Cylinder, {0, -lowerLen - 0.03f, 0.01f}, {0.12f, 0.06f, 0.13f}, kHoof);
        anim->legs[i] = leg;
        anim->knees[i] = knee;
    }

    if (Transform* saddle = horse->transform().Find("Saddle")) {
        anim->saddle = saddle->gameObject();
        anim->saddleRest = saddle->localPosition();
    }
    // A shadow of its own under the horse; not a child of the model, so it stays on the ground.
    anim->shadow = BlobShadow(horse, {0, 0.03f, 0}, {1.5f, 1, 2.7f}, 0.42f);
    if (loco) {
        ScreenFigure::Name(horse, "horse");
        ScreenFigure::Name(anim->shadow->gameObject(), "horse shadow");
    }
}

// ---- rider --------------------------------------------------------------------------------------

void DressRider(GameObject* rider) {
    if (rider->transform().Find("Figure")) return;
    const Color jacket = HidePlainParts(rider, {"Jacket", "Helmet"}, "Jacket",
                                        FromPalette(Colours().jackets, rider->name(), {0.1f, 0.15f, 0.4f, 1}));
    GameObject* fig = Pivot(rider, "Figure", {0, 0.04f, 0});
    // The limbs are built at the figure's origin and put in their places by the pose.
    auto* figure = rider->AddComponent<RiderFigure>();
    GameObject* torso = Pivot(fig, "Torso", {});
    figure->torso = torso;
    Part(torso, "Jacket", PrimitiveShape::Capsule, {0, 0.3f, 0}, {0.34f, 0.2f, 0.22f}, jacket);
    Part(torso, "Collar", PrimitiveShape::Cylinder, {0, 0.55f, 0}, {0.12f, 0.06f, 0.12f}, kWhite);
    Part(torso, "Head", PrimitiveShape::Sphere, {0, 0.68f, 0.01f}, {0.2f, 0.22f, 0.21f}, kSkin);
    Part(torso, "Helmet", PrimitiveShape::Sphere, {0, 0.73f, -0.005f}, {0.23f, 0.18f, 0.24f}, {0.08f, 0.08f, 0.1f, 1});
    Part(torso, "Peak", PrimitiveShape::Box, {0, 0.7f, 0.12f}, {0.16f, 0.02f, 0.08f}, {0.08f, 0.08f, 0.1f, 1});
    for (int i = 0; i < 2; ++i) {
        figure->arms[i] = Part(torso, "Arm", PrimitiveShape::Capsule, {}, {0.08f, 0.17f, 0.08f}, jacket)->gameObject();
        figure->hands[i] = Part(torso, "Hand", PrimitiveShape::Sphere, {}, {0.07f, 0.07f, 0.07f}, kSkin)->gameObject();
        figure->thighs[i] = Part(fig, "Thigh", PrimitiveShape::Capsule, {}, {0.12f, 0.2f, 0.13f}, kWhite)->gameObject();
        figure->boots[i] = Part(fig, "Boot", PrimitiveShape::Capsule, {}, {0.1f, 0.18f, 0.11f}, kBoot)->gameObject();
    }
    figure->reins = Part(rider, "Reins", PrimitiveShape::Box, {0, 0.12f, 0.62f}, {0.22f, 0.015f, 0.5f}, kTack, {-25, 0, 0})
                        ->gameObject();
    figure->SetStanding(false);
}

// ---- hurdles and pick-ups ---------------------------------------------------------------------------

void DressHurdle(GameObject* go, Dice& dice) {
    if (go->transform().Find("Dressing")) return;
    ScreenFigure::Name(go, "fence");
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
        MeshRenderer* post = Part(d, "Wing", PrimitiveShape::Box, at, {size.y, size.x, size.z}, kWhite, {0, 0, 90});
        post->pattern = SurfacePattern::Stripes;
        post->patternColor = red;
        post->patternScale = size.y / 0.3f;
        Part(d, "Foot", PrimitiveShape::Box, {0, 0.06f, at.z}, {1.2f, 0.12f, size.z + 0.1f}, kWhite);
        Part(d, "Finial", PrimitiveShape::Sphere, {0, size.y + 0.1f, at.z}, {0.26f, 0.26f, 0.26f}, red);
    }
    // The bars: striped poles along the lane, on the bar objects so that they fall with them.
    int n = 0;
    for (Transform* child : go->transform().children()) {
        GameObject* bar = child->gameObject();
        if (!bar->GetComponent<HurdlePipe>() || bar->transform().Find("Pole")) continue;
        const auto* box = bar->GetComponent<BoxCollider>();
        const Vector3 size = box ? box->size : Vector3{0.1f, 0.1f, width};
        MeshRenderer* pole = Part(bar, "Pole", PrimitiveShape::Box, {0, 0, 0}, {size.z, size.y * 1.2f, size.x * 1.2f}, kWhite,
                                  {0, 90, 0});
        pole->pattern = SurfacePattern::Stripes;
        pole->patternColor = n % 2 ? red : Color{0.15f, 0.3f, 0.75f, 1};
        pole->patternScale = size.z / 0.5f;
        ++n;
    }
    // A box of flowers on the landing side, under the lowest bar.
    GameObject* flowers = Decor(d, "FlowerBox", dice);
    flowers->transform().SetLocalPosition({-0.55f, 0, 0});
    MeshRenderer* trough = Part(flowers, "Trough", PrimitiveShape::Box, {0, 0.14f, 0}, {0.4f, 0.28f, width * 0.92f}, {0.3f, 0.42f, 0.2f, 1});
    trough->pattern = SurfacePattern::Stripes;
    trough->patternColor = {0.25f, 0.36f, 0.17f, 1};
    const int blooms = static_cast<int>(width * 2.5f);
    for (int i = 0; i < blooms; ++i) {
        const float z = -width * 0.44f + width * 0.88f * (static_cast<float>(i) + 0.5f) / static_cast<float>(blooms);
        Part(flowers, "Bloom", PrimitiveShape::Sphere, {dice.Range(-0.1f, 0.1f), 0.34f, z}, Vector3{1, 0.8f, 1} * dice.Range(0.16f, 0.24f),
             kFlowers[dice.Pick(5)]);
    }
    BlobShadow(d, {0, 0.025f, 0}, {2.0f, 1, width + 1.6f}, 0.32f);
}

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

// ---- environments -----------------------------------------------------------------------------------

void Tree(GameObject* parent, Vector3 at, Dice& dice, bool conifer) {
    GameObject* t = Decor(parent, "Tree", dice);
    t->transform().SetLocalPosition(at);
    const float h = dice.Range(4.5f, 8.0f);
    Part(t, "Trunk", PrimitiveShape::Cylinder, {0, h * 0.25f, 0}, {0.45f, h * 0.5f, 0.45f}, kBark);
    const Color leaf = kLeaf * dice.Range(0.8f, 1.15f);
    if (conifer) {
        MeshRenderer* c = Part(t, "Crown", PrimitiveShape::Cone, {0, h * 0.62f, 0}, {h * 0.5f, h * 0.85f, h * 0.5f}, leaf * 0.8f);
        c->pattern = SurfacePattern::Mottled;
        c->patternColor = leaf * 0.6f;
        c->patternScale = 1.5f;
    } else {
        for (int i = 0; i < 2; ++i) {
            const float r = h * dice.Range(0.42f, 0.55f);
            MeshRenderer* c = Part(t, "Crown", PrimitiveShape::Sphere,
                                   {dice.Range(-0.6f, 0.6f), h * (0.62f + 0.18f * static_cast<float>(i)), dice.Range(-0.6f, 0.6f)},
                                   {r, r * 0.9f, r}, leaf);
            c->pattern = SurfacePattern::Mottled;
            c->patternColor = leaf * 0.7f;
            c->patternScale = 1.2f;
        }
    }
    BlobShadow(t, {0, 0.04f, 0}, {h * 0.7f, 1, h * 0.7f}, 0.3f);
}

void FenceAndPosts(GameObject* env, Color fence) {
    GameObject* f = Pivot(env, "Fence", {0, 0, 0});
    for (int side = 0; side < 4; ++side) {
        const bool alongX = side % 2 == 0;
        const float offset = side < 2 ? ringHalf : -ringHalf;
        for (float s = -ringHalf; s <= ringHalf + 0.01f; s += 7.5f) {
            const Vector3 at = alongX ? Vector3{ringCentre.x + s, 0.55f, ringCentre.z + offset}
                                      : Vector3{ringCentre.x + offset, 0.55f, ringCentre.z + s};
            Part(f, "Post", PrimitiveShape::Box, at, {0.18f, 1.1f, 0.18f}, fence);
        }
        const Vector3 size = alongX ? Vector3{2 * ringHalf, 0.12f, 0.12f} : Vector3{0.12f, 0.12f, 2 * ringHalf};
        for (float y : {0.5f, 1.0f}) {
            const Vector3 mid = alongX ? Vector3{ringCentre.x, y, ringCentre.z + offset} : Vector3{ringCentre.x + offset, y, ringCentre.z};
            Part(f, "Rail", PrimitiveShape::Box, mid, size, fence);
        }
    }
}

void FarGround(GameObject* env, Color ground) {
    // A metre below the ring's floor: closer, the two planes fight in the depth buffer far off.
    MeshRenderer* far = Part(env, "FarGround", PrimitiveShape::Plane, {ringCentre.x, -1.0f, ringCentre.z}, {1400, 1, 1400}, ground * 0.92f);
    far->pattern = SurfacePattern::Mottled;
    far->patternColor = ground * 0.8f;
    far->patternScale = 0.03f;
    far->castShadows = false;
}

// The ring's floor, unless the scene already gave the environment one.
Color GroundColour(GameObject* env, Color colour, SurfacePattern pattern, SurfaceTexture texture, float size) {
    if (Transform* g = env->transform().Find("Ground"))
        if (auto* m = g->gameObject()->GetComponent<MeshRenderer>()) return m->color;
    MeshRenderer* floor = Part(env, "Ground", PrimitiveShape::Plane, ringCentre, {size, 1, size}, colour);
    floor->pattern = pattern;
    floor->patternColor = colour * 0.86f;
    floor->patternScale = pattern == SurfacePattern::Checker ? 40 : 0.35f;
    floor->texture = texture;
    floor->castShadows = false;
    return colour;
}

void Hills(GameObject* env, Dice& dice, Color ground) {
    for (int i = 0; i < 14; ++i) {
        const float a = static_cast<float>(i) / 14.0f * 6.2831853f + dice.Range(-0.2f, 0.2f);
        const float r = dice.Range(230, 300);
        const float size = dice.Range(90, 150);
        MeshRenderer* h = Part(env, "Hill", PrimitiveShape::Sphere,
                               {ringCentre.x + std::cos(a) * r, -size * 0.32f, ringCentre.z + std::sin(a) * r},
                               {size * 1.6f, size * 0.8f, size}, ground * dice.Range(0.75f, 0.95f));
        h->castShadows = false;
        h->pattern = SurfacePattern::Mottled;
        h->patternColor = ground * 0.65f;
        h->patternScale = 0.04f;
    }
}

void DressMeadow(GameObject* env, Dice& dice) {
    const Color ground = GroundColour(env, {0.33f, 0.58f, 0.24f, 1}, SurfacePattern::Mottled, SurfaceTexture::Grass,
                                      1400);  // into the fog all round
    FenceAndPosts(env, {0.45f, 0.3f, 0.16f, 1});
    Hills(env, dice, ground);
    GameObject* trees = Pivot(env, "Trees", {0, 0, 0});
    for (int i = 0; i < 90; ++i) {
        const float a = dice.Range(0, 6.2831853f);
        const float r = dice.Range(ringHalf + 10, ringHalf + 65);
        // The ring is square: push points that fall inside it back out past the rail.
        Vector3 p{std::cos(a) * r, 0, std::sin(a) * r};
        if (std::fabs(p.x) < ringHalf + 6 && std::fabs(p.z) < ringHalf + 6) p = p * ((ringHalf + 8) / std::max(std::fabs(p.x), std::fabs(p.z)));
        Tree(trees, ringCentre + p, dice, dice.Next() < 0.3f);
    }
    // Wild flowers in clumps along the rail.
    GameObject* patches = Pivot(env, "Flowers", {0, 0, 0});
    for (int i = 0; i < 40; ++i) {
        GameObject* clump = Decor(patches, "Clump", dice);
        const float s = dice.Range(-ringHalf + 4, ringHalf - 4);
        const int side = dice.Pick(4);
        const float in = ringHalf - dice.Range(1.5f, 3.5f);
        const Vector3 at = side == 0 ? Vector3{s, 0, in} : side == 1 ? Vector3{s, 0, -in} : side == 2 ? Vector3{in, 0, s} : Vector3{-in, 0, s};
        clump->transform().SetLocalPosition(ringCentre + at);
        Part(clump, "Leaves", PrimitiveShape::Sphere, {0, 0.1f, 0}, {1.3f, 0.35f, 1.1f}, kLeaf);
        for (int k = 0; k < 4; ++k)
            Part(clump, "Bloom", PrimitiveShape::Sphere, {dice.Range(-0.45f, 0.45f), 0.28f, dice.Range(-0.4f, 0.4f)},
                 {0.18f, 0.14f, 0.18f}, kFlowers[dice.Pick(5)]);
    }
}

void Stand(GameObject* parent, Vector3 at, float yawDegrees, float length, Dice& dice) {
    GameObject* s = Pivot(parent, "Stand", at);
    s->transform().SetLocalRotation(Quaternion::Euler(0, yawDegrees, 0));
    const Color concrete{0.72f, 0.72f, 0.74f, 1};
    for (int tier = 0; tier < 5; ++tier) {
        const float y = 0.5f + 0.7f * static_cast<float>(tier);
        Part(s, "Tier", PrimitiveShape::Box, {0, y * 0.5f, 1.2f * static_cast<float>(tier)}, {length, y, 1.2f}, concrete);
        GameObject* crowd = Decor(s, "Crowd", dice);
        for (float x = -length * 0.5f + 0.6f; x < length * 0.5f - 0.5f; x += dice.Range(0.7f, 1.3f)) {
            const Color shirt = kCrowd[dice.Pick(6)];
            Part(crowd, "Spectator", PrimitiveShape::Capsule, {x, y + 0.35f, 1.2f * static_cast<float>(tier) + 0.1f},
                 {0.32f, 0.26f, 0.28f}, shirt);
            Part(crowd, "Face", PrimitiveShape::Sphere, {x, y + 0.78f, 1.2f * static_cast<float>(tier) + 0.1f}, {0.2f, 0.22f, 0.2f}, kSkin);
        }
    }
    Part(s, "Back", PrimitiveShape::Box, {0, 2.5f, 6.2f}, {length, 5.0f, 0.3f}, {0.55f, 0.2f, 0.18f, 1});
    Part(s, "Roof", PrimitiveShape::Box, {0, 5.2f, 3.2f}, {length + 1, 0.2f, 7}, {0.9f, 0.9f, 0.92f, 1}, {-6, 0, 0});
    for (float x : {-length * 0.5f, length * 0.5f}) Part(s, "Pillar", PrimitiveShape::Cylinder, {x, 2.6f, 0.2f}, {0.25f, 5.2f, 0.25f}, concrete);
}

void DressArena(GameObject* env, Dice& dice) {
    const Color ground = GroundColour(env, {0.86f, 0.76f, 0.55f, 1}, SurfacePattern::Mottled, SurfaceTexture::None,
                                      2 * ringHalf + 12);
    FarGround(env, {0.34f, 0.52f, 0.25f, 1});
    FenceAndPosts(env, kWhite);
    Hills(env, dice, {0.34f, 0.52f, 0.25f, 1});
    GameObject* stands = Pivot(env, "Stands", {0, 0, 0});
    // Stands face the ring from behind two of its sides.
    const float standLength = std::min(36.0f, ringHalf * 0.55f);
    for (int i = 0; i < 3; ++i) {
        const float x = ringHalf * 0.66f * static_cast<float>(i - 1);
        Stand(stands, ringCentre + Vector3{x, 0, ringHalf + 4}, 0, standLength, dice);
        Stand(stands, ringCentre + Vector3{-ringHalf - 4, 0, x}, -90, standLength, dice);
    }
    // Sponsor boards along the rail and flags at the corners.
    GameObject* boards = Pivot(env, "Boards", {0, 0, 0});
    for (int i = 0; i < 24; ++i) {
        GameObject* b = Decor(boards, "Board", dice);
        const float s = -ringHalf + 6 + (2 * ringHalf - 12) * (static_cast<float>(i % 12) + 0.5f) / 12.0f;
        const bool far = i < 12;
        b->transform().SetLocalPosition(ringCentre + (far ? Vector3{s, 0, ringHalf - 1.2f} : Vector3{-ringHalf + 1.2f, 0, s}));
        b->transform().SetLocalRotation(Quaternion::Euler(0, far ? 0.0f : -90.0f, 0));
        const Color c = kCrowd[dice.Pick(6)];
        MeshRenderer* m = Part(b, "Panel", PrimitiveShape::Box, {0, 0.45f, 0}, {5, 0.8f, 0.1f}, c);
        m->pattern = SurfacePattern::Stripes;
        m->patternColor = kWhite;
        m->patternScale = 0.6f;
    }
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            GameObject* f = Pivot(env, "Flag", ringCentre + Vector3{sx * (ringHalf + 2), 0, sz * (ringHalf + 2)});
            Part(f, "Pole", PrimitiveShape::Cylinder, {0, 4, 0}, {0.12f, 8, 0.12f}, kWhite);
            Part(f, "Cloth", PrimitiveShape::Box, {0.8f, 7.3f, 0}, {1.6f, 1.0f, 0.04f}, kCrowd[dice.Pick(6)]);
        }
    GameObject* trees = Pivot(env, "Trees", {0, 0, 0});
    for (int i = 0; i < 40; ++i) {
        const float a = dice.Range(0, 6.2831853f);
        const float r = dice.Range(ringHalf + 28, ringHalf + 80);
        Tree(trees, ringCentre + Vector3{std::cos(a) * r, 0, std::sin(a) * r}, dice, dice.Next() < 0.5f);
    }
    (void)ground;
}
}  // namespace

namespace {
void FitRing(const std::vector<GameObject*>& objects) {
    std::vector<Vector3> points;
    for (const GameObject* go : objects)
        if (go->GetComponent<Hurdle>() || go->GetComponent<Locomotion>()) points.push_back(go->transform().position());
    if (points.empty()) return;
    const RingArea ring = RingArea::Around(points);
    ringCentre = ring.centre;
    ringHalf = ring.half;
}
}  // namespace

namespace SceneArt {

float SceneryDensity(int level) {
    static constexpr float kDensity[] = {0.35f, 0.7f, 1.0f};
    return kDensity[level <= 0 ? 0 : level >= 2 ? 2 : 1];
}

void Install(Runtime& runtime, const StableData* stable) {
    Palette& p = Colours();
    p.coats.clear();
    p.jackets.clear();
    if (stable) {
        for (const auto& h : stable->horses) p.coats.push_back(h.coat);
        for (const auto& r : stable->riders) p.jackets.push_back(r.jacket);
    }
    runtime.AddSceneBuiltHook([](Scene& scene) { Dress(scene); });
    // The widgets' pictures are the flat half of the same look.
    RegisterGameSprites();
}

void Dress(Scene& scene) {
    // Forget decorations of scenes that have gone.
    auto& decor = Decorations();
    decor.erase(std::remove_if(decor.begin(), decor.end(), [](const Decoration& d) { return !d.object; }), decor.end());

    Dice dice{0x5eed1234u};
    // A snapshot: dressing adds objects to the scene.
    std::vector<GameObject*> objects;
    for (const auto& o : scene.objects()) objects.push_back(o.get());
    FitRing(objects);
    for (GameObject* go : objects) {
        if (auto* loco = go->GetComponent<Locomotion>())
            DressHorse(go, loco);
        else if (go->GetComponent<ShowcaseHorse>())
            DressHorse(go, nullptr);
        else if (go->GetComponent<Rider>())
            DressRider(go);
        else if (go->GetComponent<Hurdle>())
            DressHurdle(go, dice);
        else if (go->GetComponent<PowerUp>())
            DressPickup(go);
        else if (go->GetComponent<ApproachMarker>())
            DressApproachMarker(go);
        else if (auto* ring = go->GetComponent<SpriteRenderer>(); ring && go->name() == "JumpIndicator")
            DressJumpIndicator(go, ring);
        else if (!go->transform().parent() && go->name() == "Meadow")
            DressMeadow(go, dice);
        else if (!go->transform().parent() && go->name() == "Arena")
            DressArena(go, dice);
    }
}

void ApplyQuality(int level) {
    const float density = SceneryDensity(level);
    auto& decor = Decorations();
    decor.erase(std::remove_if(decor.begin(), decor.end(), [](const Decoration& d) { return !d.object; }), decor.end());
    for (const Decoration& d : decor) d.object->SetActive(d.rank < density);
}

int decorationCount() {
    int n = 0;
    for (const Decoration& d : Decorations())
        if (d.object) ++n;
    return n;
}

}  // namespace SceneArt
