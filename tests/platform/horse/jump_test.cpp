// The jump against a real fence, timed as a rider times it: from the moment the jump guide's ring
// turns green. Taken off from just before green until 0.35 s after it, the horse clears the top bar;
// taken off in the yellow, 0.3 s or more before green, it knocks it down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <ostream>

#include "platform/bullet/physics_fixture.h"
#include "platform/horse.h"

namespace {

constexpr float kApproach[] = {0, 2.7f, 3.0f, 4.5f, 5.5f};  // the guide's approach distance by gear
constexpr float kBarTop = 1.3f;

// Where the horse is, in front of the fence, when the guide's ring turns green at `speed`: the ring
// is green within a fifth of the approach distance of the approach point, and the guide trails the
// horse by about a thirtieth of its speed.
float GreenAt(int gear, float speed) { return 1.2f * kApproach[gear] - speed / 30.0f; }

struct JumpCase {
    int gear;
    float afterGreen;  // seconds from green to take-off; negative: before green
    bool clears;
    friend void PrintTo(const JumpCase& c, std::ostream* os) {
        *os << "gear " << c.gear << " " << c.afterGreen << " s after green";
    }
};

class Jump : public PhysicsFixture, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(Jump, ClearsFromGreenOnAndKnocksFromTheYellow) {
    const JumpCase& p = GetParam();
    // An upright fence across the horse's path at z = 0: a trigger reaching above the highest jump
    // and, as a child, the top bar.
    GameObject* fence = StaticBox("fence", {0, 0, 0}, {3, 5, 0.6f}, true);
    fence->GetComponent<BoxCollider>()->center = {0, 2.5f, 0};
    auto* fenceLog = fence->AddComponent<Recorder>();
    GameObject* bar = RestingBar("bar", {0, kBarTop - 0.05f, 0}, {3, 0.1f, 0.1f}, &fence->transform());
    auto* barLog = bar->AddComponent<Recorder>();

    GameObject* horse = GameObject::Create("horse");
    horse->SetTag("Animal");
    auto* legs = AddBox(horse, {0.6f, 1.6f, 1.6f});  // half-length 0.8 along travel, bottom at the root
    legs->center = {0, 0.8f, 0};
    auto* loco = horse->AddComponent<Locomotion>();
    const float speed = loco->gearSpeeds[p.gear];
    const float takeOff = GreenAt(p.gear, speed) - p.afterGreen * speed;
    horse->transform().SetPosition({0, 0, -takeOff});
    loco->steering.SetValue({0, 1});
    loco->SetGear(p.gear, true);
    ASSERT_TRUE(loco->Jump());

    const float run = takeOff + loco->jumpLengths[p.gear] + 2.0f;  // landed, and past the fence
    Steps(static_cast<int>(run / speed / 0.02f) + 2);

    ASSERT_GT(horse->transform().position().z, 1.5f);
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
        EXPECT_LT(std::fabs(bar->transform().position().z), 1.0f) << "a knocked bar falls where it was, not carried along";
    }
}

INSTANTIATE_TEST_SUITE_P(Gears, Jump, ::testing::ValuesIn([] {
                             std::vector<JumpCase> cases;
                             for (int gear = 1; gear <= 4; ++gear) {
                                 for (float t : {-0.05f, 0.0f, 0.2f, 0.35f}) cases.push_back({gear, t, true});
                                 for (float t : {-0.3f, -0.6f}) cases.push_back({gear, t, false});
                             }
                             return cases;
                         }()));

}  // namespace
