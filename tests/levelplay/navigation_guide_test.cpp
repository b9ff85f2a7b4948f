// The jump guide: following the horse, facing the target, and the indicator's size and colour from
// the heading and the closeness to the approach point.
#include "levelplay/navigation_guide.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/log.h"
#include "ride_fixture.h"

namespace {

// With a frame of 0.05 s the follow factor is exactly 1: the guide stands on the horse's plan
// position after every frame, so the tests place the guide by placing the horse.
constexpr double kSnap = 0.05;

class GuideTest : public RideFixture {
protected:
    void SetUp() override {
        StartRide();
        // The horse stands where a test puts it (the riding controls would drive it on), and the
        // guide, which the scene raises a little, comes down onto the ground with the approach
        // point it measures the closeness to.
        horse->GetComponent<Locomotion>()->steering = Vector2Reference(Vector2{0, 0});
        Vector3 at = guideObject->transform().position();
        at.y = 0;
        guideObject->transform().SetPosition(at);
        rt.Frame(kSnap);  // the guide took the horse on the first frame; it guides from this one
    }

    // Hurdle 0 stands at (0, 0, 20) with its right axis along +x: the approach line comes in along -x.
    Vector3 ApproachPoint(float distance) const { return hurdleObjects[0]->transform().position() + Vector3::right() * distance; }

    // The horse `fromApproach` units behind the approach point, heading `offDegrees` off the line.
    void PlaceHorse(float approachDistance, float fromApproach, float offDegrees) {
        horse->transform().SetPosition(ApproachPoint(approachDistance) + Vector3::right() * fromApproach);
        horse->transform().SetRotation(Quaternion::Euler(0, -90.0f + offDegrees, 0));
    }
};

struct IndicatorCase {
    const char* name;
    int gear;
    float fromApproach;
    float offDegrees;
    float scale;
    Color color;
};
class Indicator : public GuideTest, public ::testing::WithParamInterface<IndicatorCase> {};

TEST_P(Indicator, ShowsHeadingAndCloseness) {
    const IndicatorCase& c = GetParam();
    const float distances[] = {0, 2.7f, 3.0f, 4.5f, 5.5f};
    SetGear(c.gear);
    PlaceHorse(distances[c.gear], c.fromApproach, c.offDegrees);
    rt.Frame(kSnap);
    EXPECT_NEAR(indicator->transform().localScale().x, c.scale, 1e-4f);
    EXPECT_NEAR(indicator->transform().localScale().z, c.scale, 1e-4f);
    EXPECT_EQ(indicator->color, c.color);
    EXPECT_NEAR(NavigationGuide::directionDifference, c.offDegrees, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Indicator,
    ::testing::Values(IndicatorCase{"HalfwayIsYellow", 3, 4.5f, 0, 0.6f, Color::yellow()},
                      IndicatorCase{"OnThePointIsGreen", 4, 0, 0, 1.2f, Color::green()},
                      IndicatorCase{"OnThePointButOff45IsYellow", 4, 0, 45, 1.2f, Color::yellow()},
                      IndicatorCase{"OnThePointButOff90IsRed", 4, 0, 90, 1.2f, Color::red()},
                      IndicatorCase{"JustInsideGreen", 2, 0.55f, 0, 1.2f * (1 - 0.55f / 6), Color::green()},
                      IndicatorCase{"FarIsRed", 2, 4.5f, 0, 0.3f, Color::red()},
                      IndicatorCase{"VeryFarKeepsTheMinimumSize", 1, 20, 0, 0.24f, Color::red()},
                      IndicatorCase{"Off30IsYellowWhateverTheCloseness", 1, 20, 30, 0.24f, Color::yellow()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuideTest, ExactlyTwentyDegreesKeepsLastFramesColour) {
    SetGear(4);
    PlaceHorse(5.5f, 0, 45);
    rt.Frame(kSnap);
    ASSERT_EQ(indicator->color, Color::yellow());

    // A heading that the guide measures as exactly 20 degrees: the horse 20 degrees off, then the
    // hurdle turned by a hair until the float angle is exact.
    horse->transform().SetRotation(Quaternion::Euler(0, -70.0f, 0));
    Transform& hurdle = hurdleObjects[0]->transform();
    auto measured = [&](float hurdleYaw) {
        hurdle.SetRotation(Quaternion::Euler(0, hurdleYaw, 0));
        return Vector3::Angle(horse->transform().forward(), -hurdle.right());
    };
    float lo = -0.1f, hi = 0.1f;
    const bool rising = measured(hi) > measured(lo);
    for (int i = 0; i < 100; ++i) {
        const float mid = (lo + hi) / 2;
        ((measured(mid) > 20.0f) == rising ? hi : lo) = mid;
    }
    float yaw = lo;
    for (int i = 0; i < 4000 && measured(yaw) != 20.0f; ++i) yaw = std::nextafter(yaw, hi + 1.0f);
    ASSERT_EQ(measured(yaw), 20.0f);
    rt.Frame(kSnap);
    EXPECT_EQ(NavigationGuide::directionDifference, 20.0f);
    EXPECT_EQ(indicator->color, Color::yellow()) << "green closeness, but 20 degrees is not below 20";

    PlaceHorse(5.5f, 0, 10);
    rt.Frame(kSnap);
    EXPECT_EQ(indicator->color, Color::green());
}

TEST_F(GuideTest, FollowsInThePlaneAtItsOwnHeight) {
    guideObject->transform().SetPosition({0, 3, 0});
    horse->transform().SetPosition({4, 0.5f, 2});
    rt.Frame(0.01);  // factor 0.2
    EXPECT_NEAR(guideObject->transform().position().x, 0.8f, 1e-5f);
    EXPECT_NEAR(guideObject->transform().position().z, 0.4f, 1e-5f);
    EXPECT_EQ(guideObject->transform().position().y, 3.0f);

    rt.Frame(0.1);  // factor 2, clamped to 1: onto the horse's plan position
    EXPECT_EQ(guideObject->transform().position(), Vector3(4, 3, 2));
}

TEST_F(GuideTest, ATenthOfASecondTurnsItFullyTowardsTheHurdle) {
    horse->transform().SetPosition({10, 0, 10});
    rt.Frame(0.1);
    const Quaternion facing = Quaternion::LookRotation(Vector3{-10, 0, 10}.normalized());
    EXPECT_NEAR(std::fabs(Quaternion::Dot(guideObject->transform().rotation(), facing)), 1.0f, 1e-5f);
}

TEST_F(GuideTest, StandingOverTheHurdleTurnsItToTheIdentity) {
    guideObject->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    horse->transform().SetPosition(hurdleObjects[0]->transform().position());
    rt.Frame(0.1);
    EXPECT_NEAR(std::fabs(Quaternion::Dot(guideObject->transform().rotation(), Quaternion::identity())), 1.0f, 1e-6f);
}

TEST_F(GuideTest, FreezingHoldsTurningAndIndicatorForTwoSecondsAndRestarts) {
    SetGear(4);
    PlaceHorse(5.5f, 0, 90);
    rt.Frame(kSnap);
    ASSERT_EQ(indicator->color, Color::red());
    const Quaternion held = guideObject->transform().rotation();

    guide->Freez();
    PlaceHorse(5.5f, 0, 0);  // would turn it green
    horse->transform().Translate({0, 0, 3});
    Run(1.5);
    guide->Freez();  // restarts the two seconds
    Run(1.9);
    EXPECT_EQ(indicator->color, Color::red());
    EXPECT_EQ(guideObject->transform().rotation(), held);
    EXPECT_NEAR(guideObject->transform().position().z, horse->transform().position().z, 1e-4f)
        << "following goes on while frozen";

    Run(0.2);
    EXPECT_NE(indicator->color, Color::red());
}

TEST_F(GuideTest, AGearOutsideOneToFourKeepsTheApproachDistance) {
    SetGear(3);
    rt.Frame(kSnap);
    EXPECT_EQ(guide->targetPoint, ApproachPoint(4.5f));
    SetGear(0);
    rt.Frame(kSnap);
    EXPECT_EQ(guide->targetPoint, ApproachPoint(4.5f));
    SetGear(1);
    rt.Frame(kSnap);
    EXPECT_EQ(guide->targetPoint, ApproachPoint(2.7f));
}

TEST_F(GuideTest, LogsTheGearEveryFrame) {
    SetGear(3);
    LogCapture log;
    rt.Frame(kSnap);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "3");
    EXPECT_EQ(log.lines()[0].level, LogLevel::Info);
}

TEST_F(RideFixture, TheGuideWaitsForTheHorseAndGuidesFromTheNextFrame) {
    LoadRide();
    guideObject->transform().SetPosition({7, 0, 7});
    rt.Frame(kSnap);  // the controller sets up; the guide takes the horse and stops there
    EXPECT_EQ(guide->rider.get(), horse);
    EXPECT_EQ(guideObject->transform().position(), Vector3(7, 0, 7));
    rt.Frame(kSnap);
    const Vector3 at = horse->transform().position();
    EXPECT_EQ(guideObject->transform().position(), Vector3(at.x, 0, at.z));
}

}  // namespace
