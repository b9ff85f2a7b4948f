// The ride's own sounds: hoofbeats in time with the gait, none at a halt, and the sting of the
// result that shows.
#include "levelplay/ride_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ride_fixture.h"

namespace {

class RideSoundsTest : public RideFixture {
protected:
    void SetUp() override {
        StartRide({.hurdles = 0});
        sounds = game->GetComponent<RideSounds>();
        ASSERT_NE(sounds, nullptr) << "the ride scene gives the level controller its sounds";
        legs = horse->GetComponent<Locomotion>();
        legs->steering.SetValue({0, 1});
        rt.Frame(kStep);
    }
    int Played(const char* clip) const {
        const std::vector<std::string> clips = PlayedClips();
        return static_cast<int>(std::count(clips.begin(), clips.end(), clip));
    }
    RideSounds* sounds = nullptr;
    Locomotion* legs = nullptr;
};

TEST_F(RideSoundsTest, HoofbeatsFollowTheGaitAndStopWithTheHorse) {
    EXPECT_EQ(Played("meadow_ambience"), 1) << "chapter 1 rides in the meadow";
    Run(2.0);
    EXPECT_EQ(Played("hoofbeat"), 0) << "standing still";

    SetGear(3);
    Run(3.0);  // up to the canter's speed
    AudioEngine::Get().ClearEvents();
    const float phaseStart = legs->gaitPhase();
    Run(2.0);
    // 8 units a second over strides of 3, three footfalls to a stride.
    const float strides = 2.0f * legs->gearSpeeds[3] / legs->strideLengths[3];
    EXPECT_NEAR(Played("hoofbeat"), strides * 3, 2.0) << "from phase " << phaseStart;

    SetGear(0);
    Run(3.0);
    AudioEngine::Get().ClearEvents();
    Run(2.0);
    EXPECT_EQ(Played("hoofbeat"), 0);
}

TEST_F(RideSoundsTest, TheResultPanelBringsItsSting) {
    game->SetLevelComplete();
    Run(0.9);
    EXPECT_EQ(Played("win_sting"), 0) << "not before the panel shows";
    Run(0.2);
    EXPECT_EQ(Played("win_sting"), 1);
    Run(2.0);
    EXPECT_EQ(Played("win_sting"), 1) << "once";
    EXPECT_EQ(Played("lose_sting"), 0);
}

}  // namespace
