// The scene art: what it lays on the game's objects and how the horse model moves with its legs.
#include "scenes/scene_art.h"

#include <gtest/gtest.h>

#include <cmath>

#include "levelplay/hurdle.h"
#include "levelplay/hurdle_pipe.h"
#include "levelplay/power_up.h"
#include "platform/device.h"
#include "platform/horse.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "scenes/horse_animator.h"
#include "scenes/rider_figure.h"
#include "scenes/ring_area.h"
#include "scenes/stable_data.h"

namespace {
constexpr double kFrame = 1.0 / 50.0;  // one physics step a frame

// The level set here is process-wide state reached through static calls, so it outlives the
// fixture and the destructor has to set it again. Level 2 is the one at which the density test
// expects every decoration to be shown.
class SceneArtTest : public ::testing::Test {
protected:
    SceneArtTest() {
        runtime.AddService(&physics);
        QualitySettings::SetQualityLevel(2);
    }
    ~SceneArtTest() override { QualitySettings::SetQualityLevel(1); }
    // The art must be installed before this call, because the tests expect the scene to be dressed
    // as part of the load. The builder has run by the time this returns, so tests may read the
    // pointers it filled in. A failed ASSERT leaves only this helper, not the test that called it.
    void Load(std::function<void(Scene&)> builder) {
        runtime.RegisterScene("Art", std::move(builder));
        ASSERT_TRUE(runtime.LoadSceneNow("Art"));
    }
    // The 1 in the name is the index into the stable's horses, so a test that passes a stable
    // needs at least two entries. The saddle is built here so that the art has an existing one to
    // find.
    static GameObject* Horse() {
        GameObject* go = GameObject::Create("Horse 1 Dapple");
        go->AddComponent<Locomotion>();
        GameObject* saddle = GameObject::Create("Saddle", &go->transform());
        saddle->transform().SetLocalPosition({0, 1.45f, -0.1f});
        saddle->AddComponent<Mount>();
        return go;
    }
    // The tests' measure of dressing: 0 means bare, and an unchanged count after a second pass
    // means that no part was added twice.
    static int Meshes(const GameObject& go) {
        std::vector<MeshRenderer*> found;
        go.GetComponentsInChildren(found, true);
        return static_cast<int>(found.size());
    }

    Runtime runtime;
    PhysicsWorld physics;
};

TEST_F(SceneArtTest, DressesHorsesRidersHurdlesAndPickupsByWhatTheyAre) {
    StableData stable;
    stable.horses.resize(2);
    stable.horses[1].coat = {0.9f, 0.85f, 0.8f, 1};
    std::shared_ptr<SceneArt> art = SceneArt::Install(runtime, &stable);
    GameObject *horse = nullptr, *rider = nullptr, *hurdle = nullptr, *pickup = nullptr, *plain = nullptr;
    // Capturing the locals by reference holds because the load happens inside Load, while they are
    // still alive.
    Load([&](Scene&) {
        horse = Horse();
        rider = GameObject::Create("Rider 0 Sam");
        rider->AddComponent<Rider>();
        rider->SetActive(false);  // riders wait for a mount
        hurdle = GameObject::Create("Hurdle 1.1");
        auto* trigger = hurdle->AddComponent<BoxCollider>();
        trigger->isTrigger = true;
        trigger->size = {0.6f, 3.5f, 3.2f};
        // Each wing stands on the ground, from 0 to 1.6 in height, and covers 1.6 to 2.0 along z
        // on its side. A bar 3.15 long reaches 1.575 each way, so it ends just inside them. The
        // trigger box above is no wing, which is why only two are expected later from three
        // colliders.
        for (float side : {-1.0f, 1.0f}) {
            auto* wing = hurdle->AddComponent<BoxCollider>();
            wing->size = {0.4f, 1.6f, 0.4f};
            wing->center = {0, 0.8f, side * 1.8f};
        }
        hurdle->AddComponent<Hurdle>();
        for (int i = 0; i < 3; ++i) {
            GameObject* bar = GameObject::Create("Bar", &hurdle->transform());
            bar->AddComponent<BoxCollider>()->size = {0.1f, 0.1f, 3.15f};
            bar->AddComponent<HurdlePipe>();
        }
        pickup = GameObject::Create("Pickup", &hurdle->transform());
        pickup->AddComponent<PowerUp>();
        plain = GameObject::Create("Waypoint");
    });

    // The horse: a jointed model, coloured from the stable by the index in its name.
    auto* anim = horse->GetComponent<HorseAnimator>();
    ASSERT_NE(anim, nullptr);
    for (int i = 0; i < HorseAnimator::kLegs; ++i) {
        ASSERT_TRUE(anim->legs[i] && anim->knees[i]) << i;
        // The knee has to hang below its leg in the hierarchy, or a swing of the leg would leave
        // the lower part behind.
        EXPECT_TRUE(anim->knees[i]->transform().IsChildOf(&anim->legs[i]->transform()));
    }
    EXPECT_TRUE(anim->neck && anim->tail && anim->shadow);
    // The animator must point at the saddle the builder made, the one carrying the Mount, and not
    // at a copy.
    EXPECT_EQ(anim->saddle.get(), horse->transform().Find("Saddle")->gameObject());
    EXPECT_EQ(horse->transform().Find("Model")->Find("Barrel")->gameObject()->GetComponent<MeshRenderer>()->color,
              stable.horses[1].coat);

    // The rider was switched off before the dressing, so this also shows that inactive objects are
    // dressed.
    EXPECT_NE(rider->transform().Find("Figure"), nullptr);
    // Built sitting, with the reins; on foot it stands on its soles kStandingHeight under its root
    // (the boots upright: a capsule reaches its scale below its centre), the reins put away.
    auto* figure = rider->GetComponent<RiderFigure>();
    ASSERT_NE(figure, nullptr);
    EXPECT_FALSE(figure->standing());
    EXPECT_TRUE(figure->reins->activeSelf());
    figure->SetStanding(true);
    for (const Ref<GameObject>& boot : figure->boots) {
        const Transform& t = boot->transform();
        EXPECT_NEAR(t.position().y - t.lossyScale().y, rider->transform().position().y - RiderFigure::kStandingHeight, 0.01f);
    }
    EXPECT_FALSE(figure->reins->activeSelf());
    figure->SetStanding(false);
    EXPECT_TRUE(figure->reins->activeSelf());
    // Every bar carries its pole, so that the pole falls with the bar.
    for (Transform* child : hurdle->transform().children()) {
        if (child->gameObject()->GetComponent<HurdlePipe>()) {
            EXPECT_NE(child->Find("Pole"), nullptr);
        }
    }
    int wings = 0;
    // The comparison adds 0 or 1, so the sum counts the parts named Wing.
    for (Transform* part : hurdle->transform().Find("Dressing")->children()) wings += part->gameObject()->name() == "Wing";
    EXPECT_EQ(wings, 2);
    EXPECT_NE(pickup->GetComponent<PickupSpinner>(), nullptr);
    EXPECT_NE(pickup->transform().Find("Coin"), nullptr);
    EXPECT_EQ(Meshes(*plain), 0) << "objects the art does not know stay bare";

    // A scene built again is dressed again, but an object is never dressed twice.
    const int before = Meshes(*horse);
    art->Dress(*runtime.activeScene());
    EXPECT_EQ(Meshes(*horse), before);
}

struct DensityCase {
    int level;
    // Both bounds are inclusive, so 1.0 to 1.0 demands every decoration.
    float lowest, highest;  // the share of decorations shown
};

class SceneryDensity : public SceneArtTest, public ::testing::WithParamInterface<DensityCase> {};

// The scene is built once and never reloaded here, so a change of level has to act on the
// decorations already standing.
TEST_P(SceneryDensity, FollowsTheQualityLevelAtOnce) {
    std::shared_ptr<SceneArt> art = SceneArt::Install(runtime);
    GameObject* meadow = nullptr;
    Load([&](Scene&) { meadow = GameObject::Create("Meadow"); });
    ASSERT_GT(art->decorationCount(), 50);
    auto shown = [&] {
        std::vector<Transform*> stack{&meadow->transform()};
        int on = 0, all = 0;
        // Decorations are the trees and clumps: count how many of them are active.
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            const std::string& n = t->gameObject()->name();
            // The walk does not go below a decoration, so its inner parts cannot count twice.
            // Reading activeSelf means that each decoration must be switched by its own flag;
            // hiding a common parent would still count as shown.
            if (n == "Tree" || n == "Clump") {
                ++all;
                on += t->gameObject()->activeSelf();
                continue;
            }
            for (Transform* c : t->children()) stack.push_back(c);
        }
        // With no decorations this would be 0/0, a NaN that fails every comparison, so an empty
        // meadow cannot pass. As an example, 20 active out of 50 give 0.4, inside the band for
        // level 0.
        return static_cast<float>(on) / static_cast<float>(all);
    };
    EXPECT_EQ(shown(), 1.0f) << "built at quality 2";
    art->ApplyQuality(GetParam().level);
    EXPECT_GE(shown(), GetParam().lowest);
    EXPECT_LE(shown(), GetParam().highest);
    // Going back up must bring everything back, so a lower level may hide decorations but not
    // destroy them.
    art->ApplyQuality(2);
    EXPECT_EQ(shown(), 1.0f);
}

// The bands for levels 0 and 1 do not overlap (0.5 against 0.55), so passing both also proves that
// level 0 shows fewer.
INSTANTIATE_TEST_SUITE_P(Levels, SceneryDensity,
                         ::testing::Values(DensityCase{0, 0.2f, 0.5f}, DensityCase{1, 0.55f, 0.85f},
                                           DensityCase{2, 1.0f, 1.0f}));

TEST_F(SceneArtTest, LegsSwingWithTheGaitAndFoldOverAJump) {
    // The returned pointer is dropped at once, so the art has to keep working without the caller
    // holding it.
    SceneArt::Install(runtime);
    GameObject* horse = nullptr;
    Load([&](Scene&) { horse = Horse(); });
    auto* legs = horse->GetComponent<Locomotion>();
    auto* anim = horse->GetComponent<HorseAnimator>();
    legs->steering.SetValue({0, 1});
    legs->SetGear(2, true);  // trot: diagonal pairs move together
    float leftFore = 0, rightHind = 0, rightFore = 0;
    float widest = 0;
    for (int i = 0; i < 60; ++i) {
        runtime.Frame(kFrame);
        leftFore = anim->legs[0]->transform().localRotation().x;
        rightFore = anim->legs[1]->transform().localRotation().x;
        rightHind = anim->legs[3]->transform().localRotation().x;
        // Keeps the peak over all 60 frames (1.2 seconds), since a swinging leg passes through
        // zero and any single frame might catch it there.
        widest = std::max(widest, std::fabs(leftFore));
        EXPECT_NEAR(leftFore, rightHind, 1e-4f) << "diagonal pair out of step at frame " << i;
        EXPECT_NEAR(leftFore, -rightFore, 0.02f) << "fore pair not opposed at frame " << i;
    }
    // Legs that stay at zero would satisfy both comparisons in the loop, so this is what proves
    // movement.
    EXPECT_GT(widest, 0.1f) << "the legs never swing";

    ASSERT_TRUE(legs->Jump());
    bool folded = false;
    // The horse must count as airborne as soon as Jump returns, before another frame runs;
    // otherwise the body is skipped and the fold check below fails. The cap of 40 frames, 0.8
    // seconds, ends the loop even if it never lands.
    for (int i = 0; i < 40 && legs->isAirborne(); ++i) {
        runtime.Frame(kFrame);
        // Latched, because the fold need only show in some frame of the jump.
        folded = folded || anim->knees[0]->transform().localEulerAngles().x > 60.0f;
        // The shadow keeps to the ground while the horse is in the air.
        EXPECT_NEAR(anim->shadow->transform().position().y, legs->groundHeight + 0.03f, 1e-3f);
    }
    EXPECT_TRUE(folded) << "the forelegs never fold over the jump";
}

// The rail goes round the scene being dressed: a scene without a course gets the default ring, not
// the one of the scene before it; and the art's decorations are its own.
TEST_F(SceneArtTest, EachSceneIsFencedAfreshAndEachArtKeepsItsOwnDecorations) {
    std::shared_ptr<SceneArt> art = SceneArt::Install(runtime);
    // Reads the world x of the first Rail under the fence. The checks below compare it with the
    // ring's centre, so they depend on that first rail sharing the centre's x; reordering the
    // rails or starting the ring elsewhere would break them.
    auto railX = [](GameObject* env) {
        Transform* fence = env->transform().Find("Fence");
        EXPECT_NE(fence, nullptr);
        // A missing fence gives an empty list, so the lambda falls through to the failure below
        // instead of dereferencing null. ASSERT cannot be used here, as it needs a function
        // returning void.
        for (Transform* part : fence ? fence->children() : std::vector<Transform*>{})
            if (part->gameObject()->name() == "Rail") return part->position().x;
        ADD_FAILURE() << "no rail";
        return 0.0f;
    };
    GameObject* meadow = nullptr;
    runtime.RegisterScene("FarCourse", [&](Scene&) {
        meadow = GameObject::Create("Meadow");
        // The horse is all that marks this course, and it stands far out so that a ring carried
        // over to the next scene would show up as 500 there.
        Horse()->transform().SetPosition({500, 0, 500});
    });
    runtime.RegisterScene("NoCourse", [&](Scene&) { meadow = GameObject::Create("Meadow"); });
    ASSERT_TRUE(runtime.LoadSceneNow("FarCourse"));
    EXPECT_FLOAT_EQ(railX(meadow), 500);
    ASSERT_TRUE(runtime.LoadSceneNow("NoCourse"));
    EXPECT_FLOAT_EQ(railX(meadow), RingArea{}.centre.x);

    const int decorations = art->decorationCount();
    EXPECT_GT(decorations, 50);
    // Made directly and never installed, so it has dressed nothing. Its count must be 0, and
    // changing its quality must leave the first art's count alone.
    SceneArt other;
    EXPECT_EQ(other.decorationCount(), 0);
    other.ApplyQuality(0);
    EXPECT_EQ(art->decorationCount(), decorations);
}

}  // namespace
