#include "scenes/home/stable_showcase.h"

#include <string>

#include "platform/horse.h"
#include "platform/render.h"
#include "progression/home_camera.h"
#include "scenes/showcase_horse.h"
#include "scenes/stable_rider.h"

namespace {
// Where the selected horse stands, facing the menu side of the screen, a little towards the camera.
constexpr Vector3 kStand{1.1f, 0, 0};
const Vector3 kFacing{-1, 0, -0.45f};
// The saddle's place on a horse, as the ride builds it: the rider sits here.
constexpr Vector3 kSaddle{0, 1.45f, -0.1f};
// The camera, and where it looks.
constexpr Vector3 kCamera{-0.6f, 1.75f, -5.2f};
constexpr Vector3 kLookAt{0.55f, 1.05f, 0.4f};

const Color kStraw{0.83f, 0.7f, 0.42f, 1};
const Color kPlank{0.52f, 0.36f, 0.2f, 1};
const Color kBeam{0.36f, 0.24f, 0.13f, 1};

MeshRenderer* Part(GameObject* parent, const char* name, PrimitiveShape shape, Vector3 at, Vector3 size, Color c,
                   Vector3 euler = {}) {
    return AddMeshPart(parent, name, shape, at, size, c, Quaternion::Euler(euler.x, euler.y, euler.z));
}

void BuildBarn() {
    GameObject* barn = GameObject::Create("Barn");
    MeshRenderer* floor = Part(barn, "Floor", PrimitiveShape::Plane, {0, 0, 2}, {30, 1, 24}, kStraw);
    floor->pattern = SurfacePattern::Mottled;
    floor->patternColor = kStraw * 0.82f;
    floor->patternScale = 1.5f;
    floor->castShadows = false;
    MeshRenderer* back = Part(barn, "BackWall", PrimitiveShape::Box, {0, 2.5f, 4.5f}, {30, 5, 0.3f}, kPlank);
    back->pattern = SurfacePattern::Stripes;
    back->patternColor = kPlank * 0.85f;
    back->patternScale = 3;
    for (float x : {-5.0f, -1.5f, 2.0f, 5.5f})
        Part(barn, "Post", PrimitiveShape::Box, {x, 2.5f, 4.2f}, {0.35f, 5, 0.35f}, kBeam);
    Part(barn, "Beam", PrimitiveShape::Box, {0, 4.6f, 4.2f}, {30, 0.35f, 0.4f}, kBeam);
    // A stall door and hay bales to either side of the horse.
    Part(barn, "StallDoor", PrimitiveShape::Box, {-3.2f, 0.8f, 4.25f}, {2.2f, 1.6f, 0.1f}, kBeam * 1.2f);
    for (int i = 0; i < 3; ++i) {
        MeshRenderer* bale = Part(barn, "Bale", PrimitiveShape::Box, {4.2f + 0.2f * static_cast<float>(i), 0.3f + 0.6f * static_cast<float>(i == 2), 2.8f - 1.1f * static_cast<float>(i % 2)},
                                  {1.2f, 0.6f, 0.8f}, kStraw * 1.05f, {0, 12.0f * static_cast<float>(i), 0});
        bale->pattern = SurfacePattern::Stripes;
        bale->patternColor = kStraw * 0.8f;
        bale->patternScale = 6;
    }
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Quaternion::Euler(50, -35, 0));
    sun->AddComponent<Light>();
}
}  // namespace

StableShowcase BuildStableShowcase(const StableData& stable) {
    StableShowcase out;
    BuildBarn();
    const Quaternion facing = Quaternion::LookRotation(kFacing);
    for (size_t i = 0; i < stable.horses.size(); ++i) {
        // Named as the ride names its horses, so the scene art gives each its coat.
        GameObject* h = GameObject::Create("Horse " + std::to_string(i) + " " + stable.horses[i].name);
        h->transform().SetPositionAndRotation(kStand, facing);
        h->AddComponent<ShowcaseHorse>();
        GameObject* saddle = GameObject::Create("Saddle", &h->transform());
        saddle->transform().SetLocalPosition(kSaddle);
        h->SetActive(false);
        out.horses.push_back(h);
    }
    // A rider sits on the selected horse and, while the horse is not shown, stands where it stood,
    // turned towards the camera.
    const Quaternion towardsCamera = Quaternion::LookRotation(Vector3{kCamera.x - kStand.x, 0, kCamera.z - kStand.z});
    for (size_t i = 0; i < stable.riders.size(); ++i) {
        GameObject* r = GameObject::Create("Rider " + std::to_string(i) + " " + stable.riders[i].name);
        r->transform().SetPositionAndRotation(kStand + facing * kSaddle, facing);
        r->AddComponent<Rider>();
        auto* place = r->AddComponent<StableRider>();
        for (GameObject* h : out.horses) place->horses.push_back(h);
        place->standAt = kStand;
        place->standFacing = towardsCamera;
        r->SetActive(false);
        out.riders.push_back(r);
    }

    GameObject* cam = GameObject::Create("StableCamera");
    cam->transform().SetPosition(kCamera);
    cam->transform().LookAt(kLookAt);
    auto* c = cam->AddComponent<Camera>();
    c->fieldOfView = 42;
    c->fogStart = 40;
    c->fogEnd = 120;
    out.camera = cam->AddComponent<HomeCamera>();
    for (GameObject* h : out.horses) out.camera->horses.push_back(h);
    return out;
}
