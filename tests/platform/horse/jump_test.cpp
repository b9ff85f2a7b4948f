// The jump against a real fence: taken off near the gear's approach distance it clears the top bar,
// taken off from 1.4 times that distance it knocks it down.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "platform/bullet/physics_fixture.h"
#include "platform/horse.h"

namespace {

constexpr float kApproach[] = {0, 2.7f, 3.0f, 4.5f, 5.5f};  // by gear, in front of the fence
constexpr float kBarTop = 1.3f;

struct JumpCase {
    int gear;
    float takeOff;  // times the gear's approach distance
    bool clears;
    friend void PrintTo(const JumpCase& c, std::ostream* os) { *os << "gear " << c.gear << " at " << c.takeOff << "D"; }
};

class Jump : public PhysicsFixture, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(Jump, ClearsFromNearTheApproachPointAndKnocksFromTooFar) {
    const JumpCase& p = GetParam();
    // An upright fence across the horse's path at z = 0: a trigger reaching above the highest jump
    // and, as a child, the top bar.
    GameObject* fence = StaticBox("fence", {0, 0, 0}, {3, 5, 0.6f}, true);
    fence->GetComponent<BoxCollider>()->center = {0, 2.5f, 0};
    auto* fenceLog = fence->AddComponent<Recorder>();
    GameObject* bar = RestingBar("bar", {0, kBarTop - 0.05f, 0}, {3, 0.1f, 0.1f}, &fence->transform());
    auto* barLog = bar->AddComponent<Recorder>();

    const float takeOff = p.takeOff * kApproach[p.gear];
    GameObject* horse = GameObject::Create("horse");
    horse->SetTag("Animal");
    horse->transform().SetPosition({0, 0, -takeOff});
    auto* legs = AddBox(horse, {0.6f, 1.6f, 1.6f});  // half-length 0.8 along travel, bottom at the root
    legs->center = {0, 0.8f, 0};
    auto* loco = horse->AddComponent<Locomotion>();
    loco->steering.SetValue({0, 1});
    loco->SetGear(p.gear, true);
    ASSERT_TRUE(loco->Jump());

    const float run = takeOff + loco->jumpLengths[p.gear] + 2.0f;  // landed, and past the fence
    Steps(static_cast<int>(run / loco->gearSpeeds[p.gear] / 0.02f) + 2);

    ASSERT_GT(horse->transform().position().z, 4.0f);
    EXPECT_FALSE(loco->isAirborne());
    EXPECT_EQ(horse->transform().position().y, 0.0f);
    EXPECT_EQ(std::count(fenceLog->triggers.begin(), fenceLog->triggers.end(), legs), 1) << "the horse rode through";
    if (p.clears) {
        EXPECT_TRUE(barLog->contacts.empty());
        EXPECT_FALSE(bar->GetComponent<Rigidbody>()->hasFallen());
        EXPECT_EQ(bar->transform().position().y, kBarTop - 0.05f);
    } else {
        ASSERT_FALSE(barLog->contacts.empty());
        EXPECT_EQ(barLog->contacts[0].collider, legs);
        EXPECT_TRUE(bar->GetComponent<Rigidbody>()->hasFallen());
        EXPECT_LT(bar->transform().position().y, kBarTop - 0.3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Gears, Jump,
                         ::testing::Values(JumpCase{1, 0.8f, true}, JumpCase{1, 1.0f, true}, JumpCase{1, 1.2f, true},
                                           JumpCase{1, 1.4f, false}, JumpCase{2, 0.8f, true}, JumpCase{2, 1.0f, true},
                                           JumpCase{2, 1.2f, true}, JumpCase{2, 1.4f, false}, JumpCase{3, 0.8f, true},
                                           JumpCase{3, 1.0f, true}, JumpCase{3, 1.2f, true}, JumpCase{3, 1.4f, false},
                                           JumpCase{4, 0.8f, true}, JumpCase{4, 1.0f, true}, JumpCase{4, 1.2f, true},
                                           JumpCase{4, 1.4f, false}));

}  // namespace
