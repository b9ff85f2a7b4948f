// Hurdles, bars and pick-ups: what counts as an entry, when a knock counts, what a judgement adds
// up, and what a pick-up pays.
#include "levelplay/hurdle.h"

#include <gtest/gtest.h>

#include "ride_fixture.h"

namespace {

class HurdleTest : public RideFixture {
protected:
    void SetUp() override {
        StartRide();
        game->StartTimer();
        AudioEngine::Get().ClearEvents();  // the ride's surroundings began with the set-up
    }
};

TEST_F(HurdleTest, AnEntryMovesTheGuideOnAndIsJudgedHalfASecondLater) {
    EXPECT_TRUE(pickUps[0]->activeSelf());
    EXPECT_FALSE(pickUps[1]->activeSelf());
    Enter(0);
    EXPECT_EQ(guide->currentHurdle.get(), hurdleObjects[1]);
    EXPECT_FALSE(pickUps[0]->activeSelf());
    EXPECT_TRUE(pickUps[1]->activeSelf());
    EXPECT_TRUE(hurdles[0]->hurdleCleared);

    Run(0.48);
    EXPECT_EQ(game->hurdlesCrossed, 0);
    Run(0.02);
    EXPECT_EQ(game->hurdlesCrossed, 1);
    EXPECT_EQ(game->penalties, 0);
    EXPECT_EQ(PlayedClips(), std::vector<std::string>{audio->claps->name()});
    Run(1.0);
    EXPECT_EQ(TextOf(hurdlesLabel), "1/3") << "the display shows it from the next tick on";
}

TEST_F(HurdleTest, EntriesIntoHurdlesThatAreNotTheTargetAreIgnored) {
    Enter(2);
    Run(1.0);
    EXPECT_EQ(guide->currentHurdle.get(), hurdleObjects[0]);
    EXPECT_EQ(game->hurdlesCrossed, 0);
    EXPECT_TRUE(pickUps[0]->activeSelf());

    JumpAllClean();  // the skipped hurdle is still judged in its turn
    EXPECT_EQ(game->hurdlesCrossed, 3);
    EXPECT_TRUE(game->isGameOver);
    Run(1.0);
    EXPECT_TRUE(CompleteShown());
}

TEST_F(HurdleTest, TheFinalHurdleStaysTheTargetAndIsJudgedOnce) {
    Enter(0);
    Enter(1);
    Enter(2);
    EXPECT_EQ(guide->currentHurdle.get(), hurdleObjects[2]);
    Enter(2);
    Run(1.0);
    EXPECT_EQ(game->hurdlesCrossed, 3);
    EXPECT_EQ(guide->currentHurdle.get(), hurdleObjects[2]);
}

struct BarCase {
    double touchAfterEntry;
    int penalties;
};
class BarTiming : public HurdleTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(BarTiming, ATouchCountsUntilTheJudgement) {
    Enter(0);
    EXPECT_TRUE(hurdles[0]->hurdleCleared);
    Run(GetParam().touchAfterEntry);
    TouchBar(0);
    Run(1.0);
    EXPECT_EQ(game->penalties, GetParam().penalties);
    EXPECT_EQ(game->hurdlesCrossed, 1);
}

INSTANTIATE_TEST_SUITE_P(Touches, BarTiming, ::testing::Values(BarCase{0.3, 1}, BarCase{0.6, 0}));

TEST_F(HurdleTest, AKnockedHurdleCostsOnePenaltyAndStopsJudging) {
    Enter(0);
    TouchBar(0, 0);
    TouchBar(0, 1);
    hurdles[0]->OnCollisionEnter(Collision{});
    Run(0.5);
    EXPECT_EQ(game->penalties, 1);
    EXPECT_EQ(PlayedClips(), std::vector<std::string>{audio->oh_no->name()});
    Run(0.02);
    EXPECT_FALSE(hurdles[0]) << "the judging component is removed";
    EXPECT_FALSE(hurdleObjects[0]->destroyed()) << "the hurdle itself stays";
    EXPECT_FALSE(bars[0][0]) << "each bar reports once";
}

TEST_F(HurdleTest, AKnockOnTheApproachCountsWhenTheHurdleIsJudged) {
    TouchBar(1);  // brushed on the way to hurdle 0
    Enter(0);
    Run(0.5);
    EXPECT_EQ(game->penalties, 0);
    Enter(1);
    EXPECT_FALSE(hurdles[1]->hurdleCleared);
    Run(0.48);
    EXPECT_EQ(game->penalties, 0);
    Run(0.02);
    EXPECT_EQ(game->penalties, 1);
}

struct FinalCase {
    const char* name;
    int allowed;
    bool knockFinal;
    bool won;
};
class FinalJudgement : public RideFixture, public ::testing::WithParamInterface<FinalCase> {};

TEST_P(FinalJudgement, CompletesTheLevelOrFailsItOverTheAllowance) {
    const FinalCase& c = GetParam();
    StartRide({.hurdles = 2, .allowedPenalties = c.allowed});
    game->StartTimer();
    Enter(0);
    Run(0.5);
    if (c.knockFinal) TouchBar(1);
    Enter(1);
    Run(0.48);
    EXPECT_FALSE(game->isGameOver);
    Run(0.02);
    EXPECT_TRUE(game->isGameOver);
    Run(1.0);
    EXPECT_EQ(CompleteShown(), c.won);
    EXPECT_EQ(FailShown(), !c.won);
}

INSTANTIATE_TEST_SUITE_P(Cases, FinalJudgement,
                         ::testing::Values(FinalCase{"Clean", 0, false, true}, FinalCase{"KnockedWithin", 1, true, true},
                                           FinalCase{"KnockedOver", 0, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- through real contacts -------------------------------------------------------------------

TEST_F(RideFixture, RidingTheCourseWithRealContacts) {
    UsePhysics();
    // Fences across +z, as the scene builds them: trigger, wing stands, resting bars, and the
    // pick-up floating on the approach.
    LoadRide({.hurdles = 2, .heading = 0});
    horse->transform().SetPosition({0, 0, 10});
    rt.Frame(kStep);
    game->StartTimer();

    // At a trot along +z: through hurdle 0's pick-up and over the hurdle (z = 20), taking off at
    // the gear's approach distance; then through hurdle 1's pick-up, which shows once hurdle 0 is
    // entered, and straight into its bars (z = 40).
    Locomotion* legs = horse->GetComponent<Locomotion>();
    legs->SetGear(2, true);
    legs->steering.SetValue({0, 1});
    bool jumped = false;
    while (horse->transform().position().z < 46 && !game->isGameOver) {
        if (!jumped && horse->transform().position().z >= 17.0f) jumped = legs->Jump();
        rt.Frame(kStep);
    }
    ASSERT_TRUE(jumped);
    EXPECT_EQ(game->collectedCash, 200) << "each pick-up floats at the horse's chest on its approach";
    EXPECT_EQ(game->hurdlesCrossed, 2);
    EXPECT_EQ(game->penalties, 1);
    EXPECT_FALSE(hurdles[1]) << "hurdle 1 was judged knocked";
    ASSERT_TRUE(hurdles[0]);
    EXPECT_TRUE(hurdles[0]->hurdleCleared);
    Run(1.0);
    EXPECT_TRUE(CompleteShown());
    EXPECT_EQ(TextOf(completeCash), "150") << "200 less 50 for the knock";
}

// --- pick-ups ------------------------------------------------------------------------------------

class PickUpTest : public HurdleTest {
protected:
    PowerUp* PickUp(int hurdle) { return pickUps[static_cast<size_t>(hurdle)]->GetComponent<PowerUp>(); }
};

TEST_F(PickUpTest, TheHorseTakesTheTargetsPickUpOnceWhereItStood) {
    const Vector3 where = pickUps[0]->transform().position();
    // A collider on a child of the horse: the tag is on the horse's root.
    BoxCollider* part = GameObject::Create("Part", &horse->transform())->AddComponent<BoxCollider>();
    PickUp(0)->OnTriggerEnter(*part);
    PickUp(0)->OnTriggerEnter(*horseBody);  // a second collider in the same step
    EXPECT_EQ(game->collectedCash, 100);
    rt.Frame(kStep);
    EXPECT_FALSE(pickUps[0]) << "the pick-up is gone";
    GameObject* sparkle = rt.activeScene()->Find("Sparkle");
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->transform().position(), where);

    Enter(0);  // its pick-up is gone; the next one still appears
    EXPECT_TRUE(pickUps[1]->activeSelf());
}

TEST_F(PickUpTest, OnlyAnAnimalTakesOnlyTheTargetsPickUp) {
    GameObject* stranger = GameObject::Create("Stranger");
    BoxCollider* strangerBody = stranger->AddComponent<BoxCollider>();
    PickUp(0)->OnTriggerEnter(*strangerBody);
    PickUp(1)->OnTriggerEnter(*horseBody);
    rt.Frame(kStep);
    EXPECT_EQ(game->collectedCash, 0);
    EXPECT_FALSE(pickUps[0]->destroyed());
    EXPECT_FALSE(pickUps[1]->destroyed());
    EXPECT_EQ(rt.activeScene()->Find("Sparkle"), nullptr);
}

}  // namespace
