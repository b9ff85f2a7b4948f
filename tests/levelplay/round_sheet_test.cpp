// The round's result sheet as the ride fills it: the take-off measured against the gear's ideal
// point, a jump counted for one fence only, knocks and fences never reached; and which of two
// rounds is the better.
#include "levelplay/round_sheet.h"

#include <gtest/gtest.h>

#include "levelplay/take_off_cue.h"
#include "ride_fixture.h"

namespace {

class SheetRide : public RideFixture {
protected:
    void SetUp() override {
        StartRide({.hurdles = 3, .time = 10});
        game->StartTimer();
    }
    // Puts the horse `along` metres in front of hurdle `i` on its line and takes off there in `gear`.
    void TakeOffBefore(int i, float along, int gear) {
        const Transform& fence = hurdleObjects[static_cast<size_t>(i)]->transform();
        horse->transform().SetPosition(fence.position() + fence.right() * along);
        auto* legs = horse->GetComponent<Locomotion>();
        legs->steering.SetValue({0, 1});
        legs->SetGear(gear, true);
        ASSERT_TRUE(legs->Jump());
    }
    float Ideal(int gear) const {
        return TakeOffCue::WindowFor(gear, horse->GetComponent<Locomotion>()->gearSpeeds[gear]).middle();
    }
};

TEST_F(SheetRide, RecordsTakeOffTimeAndOutcomeOfEachFence) {
    Run(2.0);
    TakeOffBefore(0, Ideal(3) + 1.0f, 3);
    Enter(0);
    Run(0.5);
    const FenceResult& first = game->sheet.fences[0];
    EXPECT_EQ(first.outcome, FenceResult::Outcome::Clean);
    EXPECT_NEAR(first.at, 2.0f, 0.021f);
    ASSERT_TRUE(first.tookOff);
    EXPECT_NEAR(first.takeOffMetres, 1.0f, 1e-3f) << "early: farther out than the ideal point";
    EXPECT_NEAR(first.takeOffSeconds, 1.0f / 8.0f, 1e-3f) << "at the canter's full speed";
    EXPECT_EQ(first.gear, 3);

    // In the air still, but that jump was the first fence's: the horse ran through this one.
    Enter(1);
    TouchBar(1);
    Run(0.5);
    const FenceResult& second = game->sheet.fences[1];
    EXPECT_EQ(second.outcome, FenceResult::Outcome::Knocked);
    EXPECT_FALSE(second.tookOff);

    Run(8.0);  // out of time before the third
    ASSERT_TRUE(FailShown());
    const RoundSheet& sheet = game->sheet;
    EXPECT_TRUE(sheet.finished);
    EXPECT_FALSE(sheet.completed);
    EXPECT_NEAR(sheet.seconds, 10.0f, 0.021f);
    EXPECT_FALSE(sheet.fences[2].jumped);
    EXPECT_EQ(sheet.fences[2].outcome, FenceResult::Outcome::NotJumped);
}

TEST_F(SheetRide, ALateTakeOffInTheGallopIsMeasuredAtTheGallopsSpeed) {
    TakeOffBefore(0, Ideal(4) - 0.55f, 4);
    Enter(0);
    ASSERT_TRUE(game->sheet.fences[0].tookOff);
    EXPECT_NEAR(game->sheet.fences[0].takeOffMetres, -0.55f, 1e-3f);
    EXPECT_NEAR(game->sheet.fences[0].takeOffSeconds, -0.05f, 1e-3f);
}

TEST_F(SheetRide, AJumpFarFromTheFenceIsNotItsTakeOff) {
    TakeOffBefore(0, 25.0f, 3);  // well before the fence's line begins
    Enter(0);
    EXPECT_TRUE(game->sheet.fences[0].jumped);
    EXPECT_FALSE(game->sheet.fences[0].tookOff);
}

TEST_F(SheetRide, AWonRoundIsFinishedAsCompleteWhenItsPanelShows) {
    Run(1.0);
    JumpAllClean();
    EXPECT_FALSE(game->sheet.finished) << "finished by the panel, after the last judgement";
    Run(1.0);
    ASSERT_TRUE(CompleteShown());
    EXPECT_TRUE(game->sheet.completed);
    EXPECT_EQ(game->sheet.CleanCount(), 3);
    EXPECT_LT(game->sheet.fences[0].at, game->sheet.fences[2].at);
}

RoundSheet Round(bool completed, int clean, float seconds) {
    RoundSheet s;
    s.Begin(3);
    for (int i = 1; i <= 3; ++i) {
        s.Jumped(i, static_cast<float>(i), nullptr);
        s.Judged(i, i > clean);
    }
    s.Finish(completed, seconds);
    return s;
}

TEST(RoundSheetOrder, WonThenCleanerThenFaster) {
    EXPECT_TRUE(Round(true, 1, 90).BetterThan(Round(false, 3, 20)));
    EXPECT_TRUE(Round(true, 3, 40).BetterThan(Round(true, 2, 30)));
    EXPECT_TRUE(Round(true, 3, 30).BetterThan(Round(true, 3, 31)));
    EXPECT_FALSE(Round(true, 3, 30).BetterThan(Round(true, 3, 30)));
    EXPECT_TRUE(Round(false, 2, 50).BetterThan(Round(false, 1, 20)));
}

}  // namespace
