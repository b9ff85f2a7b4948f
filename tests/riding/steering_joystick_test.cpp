// The steering joystick on a real canvas, driven through the event system with queued touches.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/stored_keys.h"
#include "levelplay/game_manager.h"
#include "platform/device.h"
#include "platform/horse.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/store.h"
#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_event_system.h"
#include "platform/ui_image.h"
#include "platform/ui_input.h"
#include "platform/ui_rect_transform.h"
#include "common/stored_keys.h"
#include "riding/steering_joystick.h"

namespace {

void ExpectAxis(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

// A 600 x 100 background in the middle of a 1280 x 720 screen (one pixel per reference unit), its
// knob as first child, and the two steering buttons.
class Joystick : public ::testing::Test {
protected:
    // Both steering keys are removed first, which leaves the slider as the method in use. The
    // screen size is fixed before the canvas is built, because Pivot's touch points assume its
    // middle at (640, 360).
    void SetUp() override {
        Store::DeleteKey(StoredKeys::kUseAccelerometer);
        Store::DeleteKey(StoredKeys::kUseButtons);
        GameManager::ResetStatics();
        Screen::SetSize(1280, 720);
        rt.AddService(&input);
        rt.AddService(&events);

        auto* canvas = UiBuild::Canvas("canvas");
        background = UiBuild::Panel(canvas, "joystick", UiAnchors::Center(), {0, 0}, {600, 100});
        knob = UiBuild::Panel(background, "knob", UiAnchors::Center(), {0, 0}, {60, 60});
        joy = background->gameObject()->AddComponent<SteeringJoystick>();
        joy->leftBtn = UiBuild::Button(canvas, "left", UiAnchors::BottomLeft(), {0, 0}, {100, 100})->gameObject();
        joy->rightBtn = UiBuild::Button(canvas, "right", UiAnchors::BottomRight(), {0, 0}, {100, 100})->gameObject();
    }
    // Later tests would otherwise inherit a chosen steering method, or a controller instance that
    // belonged to this test's runtime.
    void TearDown() override {
        Store::DeleteKey(StoredKeys::kUseAccelerometer);
        Store::DeleteKey(StoredKeys::kUseButtons);
        GameManager::ResetStatics();
    }

    // Screen point dx pixels sideways from the background's pivot, for example (840, 360) for 200.
    static Vector2 Pivot(float dx) { return {640.0f + dx, 360.0f}; }
    // Queues the touch and runs the frame that delivers it, so the joystick has reacted by the
    // time this returns. DragTo and Release work the same way.
    void Press(float dx) {
        UiInput::Press(input, Pivot(dx));
        rt.Frame(0.02);
    }
    void DragTo(float dx) {
        UiInput::DragTo(input, Pivot(dx));
        rt.Frame(0.02);
    }
    void Release(float dx) {
        UiInput::Release(input, Pivot(dx));
        rt.Frame(0.02);
    }
    Vector2 KnobAt() const { return knob->rectTransform()->anchoredPosition(); }

    Runtime rt;
    InputSystem input;
    // Takes the address of input, so it is declared after it and destroyed before it.
    EventSystem events{&input};
    Image* background = nullptr;
    Image* knob = nullptr;
    SteeringJoystick* joy = nullptr;
};

struct SliderCase {
    float touchX;  // from the background's pivot
    float yInput;
    Vector2 expected;
    float knobX;
};
void PrintTo(const SliderCase& c, std::ostream* os) { *os << "touch " << c.touchX << " yInput " << c.yInput; }
class Slider : public Joystick, public ::testing::WithParamInterface<SliderCase> {};

// Steering is the touch offset over 200, a third of the 600 wide background, clamped to 1 either
// way: -100 gives -0.5 and 290 gives 1.
TEST_P(Slider, TouchPositionSetsSteeringAndKnob) {
    const SliderCase c = GetParam();
    joy->yInput = c.yInput;
    rt.Frame(0.02);

    // A touch that never drags steers on its own.
    Press(c.touchX);
    ExpectAxis(joy->AxisValue(), c.expected);
    EXPECT_NEAR(KnobAt().x, c.knobX, 1e-3f);
    EXPECT_EQ(KnobAt().y, 0.0f);

    // Dragged there from the pivot, the same.
    Release(0);
    // Pressed at the pivot, so steering starts at 0 and the second check can pass only through the
    // drag.
    Press(0);
    DragTo(c.touchX);
    ExpectAxis(joy->AxisValue(), c.expected);
    EXPECT_NEAR(KnobAt().x, c.knobX, 1e-3f);
}

// The dead zone is judged on steering and drive together: (0.05, 0) is dropped to 0, while (0.05,
// 1) passes with its x unchanged. The knob follows the finger to 10 in both.
INSTANTIATE_TEST_SUITE_P(Cases, Slider,
                         ::testing::Values(
                             // full steering a third of the width from the pivot; the knob stops there
                             SliderCase{200, 0, {1, 0}, 200}, SliderCase{290, 0, {1, 0}, 200},
                             SliderCase{-100, 0, {-0.5f, 0}, -100},
                             // 0.05 is inside the dead zone alone, but not with the drive counted in
                             SliderCase{10, 0, {0, 0}, 10}, SliderCase{10, 1, {0.05f, 1}, 10}));

// On the press and on the release, OnJoystickPressed comes before the matching down or up event.
// Letting go brings back the resting x of 0.2, not 0, while the knob returns to the middle.
TEST_F(Joystick, PressAndReleaseRaiseTheirEventsAndReleaseGoesBackToRest) {
    std::vector<std::string> trace;
    joy->OnJoystickPressed.AddListener([&](bool b) { trace.push_back(b ? "pressed:true" : "pressed:false"); });
    joy->OnJoystickDown.AddListener([&] { trace.push_back("down"); });
    joy->OnJoystickUp.AddListener([&] { trace.push_back("up"); });
    joy->x = 0.2f;
    joy->yInput = 1;
    rt.Frame(0.02);

    Press(150);
    EXPECT_TRUE(joy->Pressed());
    ExpectAxis(joy->AxisValue(), {0.75f, 1});
    Release(150);
    EXPECT_FALSE(joy->Pressed());
    ExpectAxis(joy->AxisValue(), {0.2f, 1});
    EXPECT_EQ(KnobAt(), Vector2(0, 0));
    EXPECT_EQ(trace, (std::vector<std::string>{"pressed:true", "down", "pressed:false", "up"}));
}

// A finger resting away from the pivot steers nothing in this mode; only its latest movement
// counts, while the knob still shows where the finger is.
TEST_F(Joystick, DragModeSteersByTheMovementSinceTheLastDrag) {
    joy->m_Drag = true;
    joy->yInput = 1;
    rt.Frame(0.02);

    Press(40);  // no movement yet: straight
    ExpectAxis(joy->AxisValue(), {0, 1});
    DragTo(140);  // 100 px x 1280 px x 0.001 goes past full
    ExpectAxis(joy->AxisValue(), {1, 1});
    EXPECT_NEAR(KnobAt().x, 140, 1e-3f);
    // Half a pixel back gives -0.5 x 1.28 = -0.64: left steering, although the finger is still far
    // to the right of the pivot.
    DragTo(139.5f);
    ExpectAxis(joy->AxisValue(), {-0.64f, 1});
    EXPECT_NEAR(KnobAt().x, 139.5f, 1e-3f);
}

struct ButtonCase {
    const char* name;
    bool invertX, invertY;
    void (*action)(SteeringJoystick&);
    Vector2 expected;
};
class Buttons : public Joystick, public ::testing::WithParamInterface<ButtonCase> {};

// No frame runs between the call and the checks, so the button methods have to write the value at
// once.
TEST_P(Buttons, WriteFullSteeringOrStraightWithTheDrive) {
    const ButtonCase c = GetParam();
    joy->invertX = c.invertX;
    joy->invertY = c.invertY;
    joy->x = 0.7f;  // a release ignores the resting value
    joy->yInput = 0.5f;
    c.action(*joy);
    ExpectAxis(joy->AxisValue(), c.expected);
    EXPECT_FLOAT_EQ(joy->XAxis(), c.expected.x);
    EXPECT_FLOAT_EQ(joy->YAxis(), c.expected.y);
}

// Inversion flips the written sign: left with invertX gives 1, and a drive of 0.5 with invertY
// gives -0.5. The name strings become part of the test names, so they must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Buttons,
    ::testing::Values(ButtonCase{"left", false, false, [](SteeringJoystick& j) { j.LeftPressed(); }, {-1, 0.5f}},
                      ButtonCase{"leftInvertX", true, false, [](SteeringJoystick& j) { j.LeftPressed(); }, {1, 0.5f}},
                      ButtonCase{"rightInvertY", false, true, [](SteeringJoystick& j) { j.RightPressed(); }, {1, -0.5f}},
                      ButtonCase{"leftReleased", false, false, [](SteeringJoystick& j) { j.LeftReleased(); }, {0, 0.5f}},
                      ButtonCase{"rightReleased", true, false, [](SteeringJoystick& j) { j.RightReleased(); }, {0, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Joystick, SettingXInputWritesTheRestingValue) {
    joy->yInput = 0.5f;
    joy->invertX = true;
    // The resting value is kept as given, 0.3; the sign flips only in the axis value written from
    // it.
    joy->SetxInput(0.3f);
    EXPECT_FLOAT_EQ(joy->xInput(), 0.3f);
    ExpectAxis(joy->AxisValue(), {-0.3f, 0.5f});
}

struct MethodCase {
    bool accelerometer, buttons;
    bool sliderShown, buttonsShown;
};
void PrintTo(const MethodCase& c, std::ostream* os) { *os << "accelerometer " << c.accelerometer << " buttons " << c.buttons; }
class SteeringMethod : public Joystick, public ::testing::WithParamInterface<MethodCase> {};

// The keys have to be stored before the first frame, which acts on them. A false flag leaves its
// key absent, as SetUp left it.
TEST_P(SteeringMethod, FirstFrameShowsTheChosenControls) {
    const MethodCase c = GetParam();
    if (c.accelerometer) Store::SetInt(StoredKeys::kUseAccelerometer, StoredKeys::kPresenceValue);
    if (c.buttons) Store::SetInt(StoredKeys::kUseButtons, StoredKeys::kPresenceValue);
    joy->yInput = 1;
    rt.Frame(0.02);

    EXPECT_EQ(background->enabled(), c.sliderShown);
    EXPECT_EQ(knob->enabled(), c.sliderShown);
    EXPECT_EQ(joy->leftBtn->activeSelf(), c.buttonsShown);
    EXPECT_EQ(joy->rightBtn->activeSelf(), c.buttonsShown);

    // A hidden background takes no touches.
    Press(150);
    EXPECT_EQ(joy->Pressed(), c.sliderShown);
}

// With both keys set the buttons are shown, as if only theirs were; the accelerometer alone hides
// the slider and the buttons.
INSTANTIATE_TEST_SUITE_P(Cases, SteeringMethod,
                         ::testing::Values(MethodCase{false, false, true, false}, MethodCase{false, true, false, true},
                                           MethodCase{true, false, false, false}, MethodCase{true, true, false, true}));

TEST_F(Joystick, TiltWritesTheRawSidewaysReadingEveryFrame) {
    Store::SetInt(StoredKeys::kUseAccelerometer, StoredKeys::kPresenceValue);
    joy->yInput = 1;
    input.SetAcceleration({0, 0, -1});  // lying flat
    rt.Frame(0.02);
    ExpectAxis(joy->AxisValue(), {0, 1});
    // The sideways part goes through as it is: 1.7 stays 1.7, where the slider would stop at 1.
    // The other two parts don't show in the result.
    input.SetAcceleration({1.7f, -0.2f, -0.5f});  // shaken: past 1, unclamped
    rt.Frame(0.02);
    ExpectAxis(joy->AxisValue(), {1.7f, 1});
}

// The buttons are on screen, but tilt keeps writing: a press holds its 1 only until the next frame
// puts 0.25 back.
TEST_F(Joystick, WithBothKeysTiltOverwritesTheButtonsOnTheNextFrame) {
    Store::SetInt(StoredKeys::kUseAccelerometer, StoredKeys::kPresenceValue);
    Store::SetInt(StoredKeys::kUseButtons, StoredKeys::kPresenceValue);
    input.SetAcceleration({0.25f, 0, -1});
    rt.Frame(0.02);
    joy->RightPressed();
    ExpectAxis(joy->AxisValue(), {1, 0});
    rt.Frame(0.02);
    ExpectAxis(joy->AxisValue(), {0.25f, 0});
}

// Each frame sends the whole vector first, then x, then y, even when nothing changed. RightPressed
// only writes: three frames make nine entries, and the press adds none of its own.
TEST_F(Joystick, PublishesTheValueEveryFrameInOrder) {
    std::vector<std::string> trace;
    joy->OnAxisChange.AddListener([&](Vector2 v) {
        trace.push_back("axis " + std::to_string(v.x) + "," + std::to_string(v.y));
    });
    joy->OnXAxisChange.AddListener([&](float f) { trace.push_back("x " + std::to_string(f)); });
    joy->OnYAxisChange.AddListener([&](float f) { trace.push_back("y " + std::to_string(f)); });
    joy->yInput = 1;
    rt.Frame(0.02);
    joy->RightPressed();
    rt.Frame(0.02);
    rt.Frame(0.02);

    // Untouched until the first write: whatever the shared value held, then the button's value twice.
    using V = std::vector<std::string>;
    EXPECT_EQ(trace, (V{"axis 0.000000,0.000000", "x 0.000000", "y 0.000000",
                        "axis 1.000000,1.000000", "x 1.000000", "y 1.000000",
                        "axis 1.000000,1.000000", "x 1.000000", "y 1.000000"}));
}

// Both fields are pointed at outside variables before the first write, so later writes have to
// land there. Touching 200 left of the pivot gives full left, -1.
TEST_F(Joystick, WritesReachTheHorseThroughTheSharedVariables) {
    auto steering = std::make_shared<SharedVector2>();
    auto touched = std::make_shared<SharedBool>();
    joy->axisValue.UseVariable(steering);
    joy->pressed.UseVariable(touched);
    joy->yInput = 1;
    rt.Frame(0.02);
    Press(-200);
    ExpectAxis(steering->Value, {-1, 1});
    EXPECT_TRUE(touched->Value);
    Release(-200);
    EXPECT_FALSE(touched->Value);
}

TEST_F(Joystick, StartGameHidesTheStartButtonShowsTheControlsAndStartsTheCountdown) {
    auto* referee = GameObject::Create("GameManager");
    auto* game = referee->AddComponent<GameManager>();
    game->SetEnabled(false);  // no course set-up: only the countdown matters here
    GameManager::instance = game;
    auto* startButton = GameObject::Create("start");
    auto* controls = GameObject::Create("riderUI");
    controls->SetActive(false);
    joy->riderUI = controls;
    joy->x = -0.4f;
    joy->yInput = 1;

    // No frame has run, so everything checked below has to happen inside this call. The countdown
    // shows as a pending invoke of SecondDown on the controller.
    joy->StartGame(startButton);
    EXPECT_FALSE(startButton->activeSelf());
    EXPECT_TRUE(controls->activeSelf());
    // Starting also writes the resting steering and the drive, so the axis holds them before the
    // first touch.
    ExpectAxis(joy->AxisValue(), {-0.4f, 1});
    EXPECT_TRUE(game->IsInvoking(&GameManager::SecondDown));
}

}  // namespace
