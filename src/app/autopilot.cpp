#include "app/autopilot.h"

#include <cmath>

#include "common/stored_keys.h"
#include "levelplay/game_manager.h"
#include "levelplay/navigation_guide.h"
#include "platform/clock.h"
#include "platform/horse.h"
#include "platform/input.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "platform/ui_button.h"
#include "platform/ui_event_trigger.h"
#include "platform/ui_input.h"
#include "platform/ui_rect_transform.h"
#include "common/stored_keys.h"
#include "riding/steering_joystick.h"

namespace {
// Frames between two taps on the riding controls: a tap is a press and a release, and each must be
// seen on its own frame by the event system.
constexpr int kTapGap = 3;
// Steering per degree of heading error; full steering from 15 degrees on.
constexpr float kSteerGain = 1.0f / 15.0f;
// The last stretch before a take-off, ridden in one gear.
constexpr float kCommit = 10.0f;

template <class T>
T* Find(const char* name) {
    Scene* scene = SceneManager::activeScene();
    GameObject* go = scene ? scene->Find(name) : nullptr;
    return go ? go->GetComponent<T>() : nullptr;
}

bool Visible(const Component* c) { return c && c->gameObject()->activeInHierarchy() && c->isActiveAndEnabled(); }
}  // namespace

float Autopilot::ApproachDistance(int gear) {
    switch (gear) {
        case 1: return 2.7f;
        case 2: return 3.0f;
        case 3: return 4.5f;
        case 4: return 5.5f;
        default: return 3.5f;
    }
}

void Autopilot::Start() {
    input = InputSystem::current();
    if (Store::HasKey(StoredKeys::kUseAccelerometer))
        steering = Steering::Tilt;
    else if (Store::HasKey(StoredKeys::kUseButtons))
        steering = Steering::Buttons;
    else
        steering = Steering::Slider;
    wantedGear = cruiseGear;
    startButton = Find<Button>("StartButton");
    gearUp = Find<Button>("GearUpButton");
    gearDown = Find<Button>("GearDownButton");
    jumpButton = Find<Button>("JumpButton");
    slider = Find<SteeringJoystick>("SteeringSlider");
    leftButton = Find<EventTrigger>("LeftButton");
    rightButton = Find<EventTrigger>("RightButton");
}

bool Autopilot::FindScene() {
    if (!horse && GameManager::instance && GameManager::instance->rider) {
        horse = GameManager::instance->rider;
        locomotion = horse->GetComponent<Locomotion>();
    }
    return input && horse && locomotion;
}

void Autopilot::Tap(const Component* widget) {
    UiInput::TapOn(*input, *widget);
    tapCooldown = kTapGap;
}

void Autopilot::Update() {
    if (!FindScene()) return;
    if (tapCooldown > 0) --tapCooldown;

    // The start button first; nothing else is shown before it.
    if (Visible(startButton.get())) {
        if (tapCooldown == 0) Tap(startButton.get());
        return;
    }
    if (GameManager::instance && GameManager::instance->isGameOver) {
        Steer(0);
        return;
    }

    NavigationGuide* guide = NavigationGuide::Instance;
    GameObject* target = guide ? guide->currentHurdle.get() : nullptr;
    if (!target) {
        Steer(0);
        return;
    }
    const int gear = locomotion->currentSpeedIndex();
    const Transform& hurdle = target->transform();
    const float approach = ApproachDistance(gear);
    const Vector3 p = horse->transform().position();
    const Vector3 back = hurdle.right();
    const float along = Vector3::Dot(p - hurdle.position(), back);
    const float across = Vector3::Dot(p - hurdle.position(), hurdle.forward());

    const float turn = RidingLine::TurnTo(horse->transform().forward(),
                                          line.Direction(hurdle, p, locomotion->isAirborne(), approach));
    Steer(locomotion->isAirborne() ? 0.0f : Mathf::Clamp(turn * kSteerGain, -1.0f, 1.0f));

    // Like a rider: collect the horse for a turn and ride on once it points the right way, but
    // never change the stride on the last strides before a jump.
    const bool committed = along > 0 && along < approach + kCommit && std::fabs(across) < 2.0f;
    if (!committed) {
        if (std::fabs(turn) > 35.0f) wantedGear = turnGear;
        else if (std::fabs(turn) < 12.0f) wantedGear = cruiseGear;
    }
    if (tapCooldown == 0 && !locomotion->isAirborne() && !committed) {
        if (gear < wantedGear && Visible(gearUp.get())) Tap(gearUp.get());
        else if (gear > wantedGear && Visible(gearDown.get())) Tap(gearDown.get());
    }

    // Take off at the approach point; the tap lands in the next frame's input step, so go one
    // frame's travel early.
    const float early = locomotion->speed() * Time::deltaTime();
    const bool inLane = std::fabs(across) < 1.0f;
    if (jump && !line.HasJumped(target) && inLane && along > 0 && along <= approach + early && tapCooldown == 0 &&
        !locomotion->isAirborne() && Visible(jumpButton.get())) {
        Tap(jumpButton.get());
        line.Jumped(target);
    }
}

void Autopilot::Steer(float value) {
    switch (steering) {
        case Steering::Slider: SteerWithSlider(value); break;
        case Steering::Buttons: SteerWithButtons(value); break;
        case Steering::Tilt: {
            Vector3 g = input->acceleration();
            g.x = value;
            input->SetAcceleration(g);
            break;
        }
    }
}

void Autopilot::SteerWithSlider(float value) {
    if (!Visible(slider.get())) return;
    auto* rect = slider->GetComponent<RectTransform>();
    if (!rect) return;
    // Full steering lies a third of the width from the pivot.
    const Rect screen = rect->screenRect();
    const Vector2 centre = UiTest::ScreenCenterOf(*rect);
    const Vector2 at{centre.x + value * screen.width / SteeringJoystick::mult, centre.y};
    if (!sliderHeld) {
        UiInput::Press(*input, at, 1);
        sliderHeld = true;
        sliderSent = value;
    } else if (std::fabs(value - sliderSent) > 0.02f) {
        UiInput::DragTo(*input, at, 1);
        sliderSent = value;
    }
}

void Autopilot::SteerWithButtons(float value) {
    const int want = value > 0.15f ? 1 : (value < -0.15f ? -1 : 0);
    if (want == buttonHeld) return;
    const EventTrigger* held = buttonHeld < 0 ? leftButton.get() : rightButton.get();
    if (buttonHeld != 0 && held) UiInput::Release(*input, UiTest::ScreenCenterOf(*held), 2);
    const EventTrigger* press = want < 0 ? leftButton.get() : rightButton.get();
    if (want != 0 && press && Visible(press)) UiInput::Press(*input, UiTest::ScreenCenterOf(*press), 2);
    buttonHeld = want;
}
