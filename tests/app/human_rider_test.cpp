// The simulated human on synthetic screen views: what it makes of a picture, and which keys it
// presses, when.
#include "app/human_rider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "platform/runtime.h"

namespace {
constexpr float kFrame = 1.0f / 60;
constexpr float kHorizon = 430;
constexpr float kGround = 170;  // where the horse's shadow lies
const float kFocal = 360.0f / std::tan(30.0f * 3.14159265f / 180.0f);

ScreenItem Item(const char* figure, Rect rect, std::string text = {}, ScreenItem::Kind kind = ScreenItem::Kind::Figure) {
    ScreenItem i;
    i.kind = kind;
    i.figure = figure;
    i.text = std::move(text);
    i.rect = rect;
    i.area = rect.width * rect.height;
    return i;
}

// A ride seen from behind the horse, which stands in the middle of a 1280x720 screen.
ScreenView Ride() {
    ScreenView v;
    v.width = 1280;
    v.height = 720;
    v.fieldOfView = 60;
    v.horizonY = kHorizon;
    v.hasCamera = true;
    v.items.push_back(Item("horse", Rect(600, 150, 80, 180)));
    v.items.push_back(Item("horse shadow", Rect(590, kGround - 10, 100, 20)));
    v.items.push_back(Item("", Rect(700, 680, 100, 30), "Canter", ScreenItem::Kind::Label));
    return v;
}

// The screen x of a way `degrees` to the right of the horse's heading.
float XAt(float degrees) { return 640 + kFocal * std::tan(degrees * 3.14159265f / 180.0f); }
// The screen y of a ground point `gap` eye heights beyond the horse.
float YBeyond(float gap) { return kHorizon - kFocal / (gap + kFocal / (kHorizon - kGround)); }

void AddTakeOff(ScreenView& v, float gap, float x = 640) {
    const float y = YBeyond(gap);
    v.items.push_back(Item("take-off line", Rect(x - 60, y - 2, 120, 4)));
}

class HumanRiderTest : public ::testing::Test {
protected:
    HumanRider* Human(uint32_t seed = 1, float judgement = 0.1f) {
        human = GameObject::Create("Human")->AddComponent<HumanRider>();
        human->seed = seed;
        human->judgement = judgement;
        human->input = &input;
        return human;
    }
    // Shows the views `scene(t)` frame by frame until `key` is held (returning when) or `until`.
    std::optional<float> Play(const std::function<ScreenView(float)>& scene, float until, KeyCode key = KeyCode::None) {
        for (; t < until; t += kFrame) {
            human->Look(scene(t), t);
            if (key != KeyCode::None && human->Holds(key)) {
                const float at = t;
                t += kFrame;
                return at;
            }
        }
        return std::nullopt;
    }

    Runtime rt;
    InputSystem input;
    HumanRider* human = nullptr;
    float t = 0;
};
}  // namespace

TEST(HumanRiderPerceive, ReadsTheWayFromThePicture) {
    struct Case {
        const char* what;
        std::function<void(ScreenView&)> draw;
        bool aim;
        float angle;  // expected, degrees; within 1.5
    };
    const Case cases[] = {
        {"nothing to ride at", [](ScreenView&) {}, false, 0},
        {"a take-off line 20 degrees right", [](ScreenView& v) { AddTakeOff(v, 4, XAt(20)); }, true, 20},
        {"an edge arrow on the left: a hard turn",
         [](ScreenView& v) { v.items.push_back(Item("turn arrow", Rect(0, 400, 96, 96), "left", ScreenItem::Kind::Widget)); }, true, -40},
        {"the edge arrow is not obeyed close to a take-off line ridden at",
         [](ScreenView& v) {
             v.items.push_back(Item("turn arrow", Rect(1184, 400, 96, 96), "right", ScreenItem::Kind::Widget));
             AddTakeOff(v, 1, XAt(-5));
         },
         true, -5},
        {"the track: a dash a few beyond the nearest, not the nearest",
         [](ScreenView& v) {
             // Far to near, as the view lists them: the track bends right further out.
             for (int i = 7; i >= 0; --i) {
                 const float y = YBeyond(0.3f + 0.4f * static_cast<float>(i));
                 const float x = XAt(static_cast<float>(i) * 3.0f);
                 v.items.push_back(Item("track", Rect(x - 5, y - 3, 10, 6)));
             }
         },
         true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenView v = Ride();
        c.draw(v);
        const HumanRider::Percept p = HumanRider::Perceive(v, 0);
        EXPECT_EQ(p.aim, c.aim);
        if (c.aim) EXPECT_NEAR(p.aimAngle, c.angle, 1.5f);
        EXPECT_EQ(p.gear, 3);
    }
    ScreenView over = Ride();
    over.items.push_back(Item("", Rect(500, 500, 300, 60), "Level failed", ScreenItem::Kind::Label));
    EXPECT_TRUE(HumanRider::Perceive(over, 0).over);
    AddTakeOff(over, 2.5f);
    EXPECT_NEAR(HumanRider::Perceive(over, 0).takeoffGap, 2.5f, 0.01f);
}

TEST_F(HumanRiderTest, JumpsAsTheTakeOffLineReachesTheHorseForeseeingItNotAReactionLate) {
    // The line comes down the screen at an even pace and reaches the horse at 2 s.
    const float speed = 2.5f;  // eye heights a second
    auto approach = [speed](float at) {
        ScreenView v = Ride();
        if (speed * (2.0f - at) > -1.0f) AddTakeOff(v, speed * (2.0f - at));
        return v;
    };
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        t = 0;
        Human(seed, 0.0f);
        const auto exact = Play(approach, 3, KeyCode::Space);
        ASSERT_TRUE(exact);
        EXPECT_NEAR(*exact, 2.0f, 0.04f);  // its reaction is foreseen, not added
        t = 0;
        Human(seed, 0.1f);
        const auto judged = Play(approach, 3, KeyCode::Space);
        ASSERT_TRUE(judged);
        EXPECT_NEAR(*judged, 2.0f, 0.1f);  // a person's error of about a tenth of what it foresees
    }
}

TEST_F(HumanRiderTest, SteersAReactionAfterItSeesTheWayAndNoFasterThanAFinger) {
    Human();
    const float leftAt = 1.5f;
    auto way = [&](float at) {
        ScreenView v = Ride();
        AddTakeOff(v, 5, XAt(at < leftAt ? 20.0f : -20.0f));
        return v;
    };
    const auto right = Play(way, leftAt, KeyCode::RightArrow);
    ASSERT_TRUE(right);
    EXPECT_GE(*right, 0.18f);
    EXPECT_LE(*right, 0.30f + 2 * kFrame);
    EXPECT_FALSE(human->Holds(KeyCode::LeftArrow));
    // The way now lies left: Right comes up and Left goes down, each a reaction later.
    const auto left = Play(way, 3, KeyCode::LeftArrow);
    ASSERT_TRUE(left);
    EXPECT_GE(*left, leftAt + 0.18f);
    EXPECT_LE(*left, leftAt + 0.30f + 0.1f + 2 * kFrame);
    EXPECT_FALSE(human->Holds(KeyCode::RightArrow));
}

TEST_F(HumanRiderTest, AWayDriftingBackTowardsTheHeadingEasesTheTurnButNeverTurnsItAbout) {
    Human();
    // The line lies left and slides back towards the middle fast, as it does while the horse
    // closes on it from the side: foreseeing it may ease the turn off, not steer right.
    auto closing = [](float at) {
        ScreenView v = Ride();
        AddTakeOff(v, 5, XAt(-30.0f + 25.0f * std::min(at, 1.0f)));
        return v;
    };
    for (; t < 1.0f; t += kFrame) {
        human->Look(closing(t), t);
        ASSERT_FALSE(human->Holds(KeyCode::RightArrow)) << "steered right at " << t << " s with the way still on the left";
    }
}

TEST_F(HumanRiderTest, KeepsTheKeyDownWhileTheWayStaysWellOffToItsSide) {
    Human(1, 0.0f);
    const float aheadAt = 2.0f;  // past any single pulse for a 25-degree turn
    auto way = [&](float at) {
        ScreenView v = Ride();
        AddTakeOff(v, 5, XAt(at < aheadAt ? 25.0f : 0.0f));
        return v;
    };
    ASSERT_TRUE(Play(way, 1.0f, KeyCode::RightArrow));
    for (; t < aheadAt; t += kFrame) {
        human->Look(way(t), t);
        ASSERT_TRUE(human->Holds(KeyCode::RightArrow)) << "let go at " << t << " s with the way still 25 degrees off";
    }
    Play(way, aheadAt + 0.30f + 0.1f + 2 * kFrame);
    EXPECT_FALSE(human->Holds(KeyCode::RightArrow));
}

TEST_F(HumanRiderTest, HoldsTheTurnWhileTheEdgeArrowShowsAndLetsGoAReactionAfterItGoes) {
    Human();
    const float goneAt = 2.5f;  // longer than any single pulse for a 40-degree turn
    auto turning = [&](float at) {
        ScreenView v = Ride();
        if (at < goneAt) v.items.push_back(Item("turn arrow", Rect(0, 400, 96, 96), "left", ScreenItem::Kind::Widget));
        return v;
    };
    const auto down = Play(turning, 1.0f, KeyCode::LeftArrow);
    ASSERT_TRUE(down);
    for (; t < goneAt; t += kFrame) {
        human->Look(turning(t), t);
        ASSERT_TRUE(human->Holds(KeyCode::LeftArrow)) << "let go at " << t << " with the arrow still shown";
    }
    Play(turning, goneAt + 0.30f + 0.1f + 2 * kFrame);
    EXPECT_FALSE(human->Holds(KeyCode::LeftArrow));
    EXPECT_FALSE(human->Holds(KeyCode::RightArrow));
}

TEST_F(HumanRiderTest, StartsRidesOnAndLetsGoWhenTheRideIsOver) {
    Human();
    auto start = [](float) {
        ScreenView v = Ride();
        v.items.back().text = "Halt";
        v.items.push_back(Item("", Rect(960, 130, 300, 96), "Start", ScreenItem::Kind::Label));
        return v;
    };
    const auto pressed = Play(start, 1.0f, KeyCode::Return);
    ASSERT_TRUE(pressed);
    EXPECT_GE(*pressed, 0.18f + 0.3f);  // a moment to read the screen, then a reaction
    const float down = *pressed;
    Play(start, down + 0.1f - kFrame / 2);
    EXPECT_TRUE(human->Holds(KeyCode::Return));  // a tap lasts as long as a finger's
    // Off the Start button, the horse stands: W for the next gear.
    auto halted = [](float) {
        ScreenView v = Ride();
        v.items.back().text = "Halt";
        AddTakeOff(v, 6, XAt(25));
        return v;
    };
    const auto faster = Play(halted, t + 1.0f, KeyCode::W);
    EXPECT_TRUE(faster);
    EXPECT_TRUE(Play(halted, t + 1.0f, KeyCode::RightArrow));
    auto over = [](float) {
        ScreenView v = Ride();
        v.items.push_back(Item("", Rect(500, 500, 300, 60), "Level complete", ScreenItem::Kind::Label));
        return v;
    };
    Play(over, t + 0.5f);
    for (KeyCode k : {KeyCode::RightArrow, KeyCode::LeftArrow, KeyCode::W, KeyCode::Space, KeyCode::Return})
        EXPECT_FALSE(human->Holds(k));
}
