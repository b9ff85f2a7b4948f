/*
 * Hooks into the runtime so that a scene, once built, is walked and its objects handed to the
 * model functions that fit them. Install makes a SceneArt and shares it with the hook; Dress fits
 * the ring first, then passes it on with the dice and decorations_ in one context. ApplyQuality
 * later works on that same decorations_ list, and both take their share from SceneryDensity.
 */
#include "scenes/scene_art.h"

#include <vector>

#include "levelplay/approach_marker.h"
#include "levelplay/hurdle.h"
#include "levelplay/power_up.h"
#include "platform/device.h"
#include "platform/horse.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/ui_sprite_renderer.h"
#include "scenes/art/dress_context.h"
#include "scenes/art/models.h"
#include "scenes/ring_area.h"
#include "scenes/showcase_horse.h"
#include "scenes/sprites/game_sprites.h"

using namespace scene_art;

namespace {
// The ride's ring: round where the scene's hurdles and horses stand, so that every course lies
// inside the rail.
RingArea RingAround(const std::vector<GameObject*>& objects) {
    std::vector<Vector3> points;
    for (const GameObject* go : objects)
        if (go->GetComponent<Hurdle>() || go->GetComponent<Locomotion>()) points.push_back(go->transform().position());
    return RingArea::Around(points);
}
}  // namespace

float SceneArt::SceneryDensity(int level) {
    static constexpr float kDensity[] = {0.35f, 0.7f, 1.0f};
    // Levels outside 0 to 2 take the nearest end, so the index cannot leave the table: -1 gives
    // 0.35 and 5 gives 1.0.
    return kDensity[level <= 0 ? 0 : level >= 2 ? 2 : 1];
}

std::shared_ptr<SceneArt> SceneArt::Install(Runtime& runtime, const StableData* stable) {
    auto art = std::make_shared<SceneArt>(stable);
    // The hook holds its own share of the art, so the art lives on even if the caller drops the
    // returned pointer.
    runtime.AddSceneBuiltHook([art](Scene& scene) { art->Dress(scene); });
    // The widgets' pictures are the flat half of the same look.
    RegisterGameSprites();
    return art;
}

SceneArt::SceneArt(const StableData* stable) : palette_(ArtPalette::From(stable)) {}

void SceneArt::Dress(Scene& scene) {
    // Forget decorations of scenes that have gone.
    decorations_.ForgetGone();

    // A snapshot: dressing adds objects to the scene.
    std::vector<GameObject*> objects;
    for (const auto& o : scene.objects()) objects.push_back(o.get());
    // The dice start from the same seed at each dressing, so a scene's scenery does not depend on
    // what was dressed before it.
    DressContext art{RingAround(objects), Dice{0x5eed1234u}, decorations_,
                     SceneryDensity(QualitySettings::GetQualityLevel())};
    for (GameObject* go : objects) {
        // The first match wins: an object with both Locomotion and Rider is dressed as a horse
        // only. The component tests also come before the name tests.
        if (auto* loco = go->GetComponent<Locomotion>())
            DressHorse(go, loco, palette_);
        else if (go->GetComponent<ShowcaseHorse>())
            DressHorse(go, nullptr, palette_);
        else if (go->GetComponent<Rider>())
            DressRider(go, palette_);
        else if (go->GetComponent<Hurdle>())
            DressHurdle(go, art);
        else if (go->GetComponent<PowerUp>())
            DressPickup(go);
        else if (go->GetComponent<ApproachMarker>())
            DressApproachMarker(go);
        else if (auto* ring = go->GetComponent<SpriteRenderer>(); ring && go->name() == "JumpIndicator")
            DressJumpIndicator(go, ring);
        else if (!go->transform().parent() && go->name() == "Meadow")
            DressMeadow(go, art);
        else if (!go->transform().parent() && go->name() == "Arena")
            DressArena(go, art);
    }
}

void SceneArt::ApplyQuality(int level) { decorations_.Apply(SceneryDensity(level)); }

int SceneArt::decorationCount() const { return decorations_.count(); }
