#include "scenes/play/steering_panel.h"

#include "riding/steering_joystick.h"

namespace {
GameObject* HoldButton(const Component* canvas, SteeringJoystick* joystick, const char* name, UiAnchors at,
                       Vector2 pos, const char* label, void (SteeringJoystick::*down)(),
                       void (SteeringJoystick::*up)()) {
    Image* face = UiBuild::Panel(canvas, name, at, pos, {150, 150}, Color(1, 1, 1, 0.5f), "steer_button");
    UiBuild::Label(face, "Label", UiAnchors::Stretch(), {0, 0}, {0, 0}, label, 48);
    auto* trigger = face->gameObject()->AddComponent<EventTrigger>();
    trigger->onPointerDown.AddListener(WeakCall(joystick, down));
    trigger->onPointerUp.AddListener(WeakCall(joystick, up));
    return face->gameObject();
}
}  // namespace

SteeringPanel BuildSteeringPanel(const Component* canvas) {
    Image* sliderBack = UiBuild::Panel(canvas, "SteeringSlider", UiAnchors::Bottom(), {0, 90}, {600, 110},
                                       Color(1, 1, 1, 0.35f), "slider_background");
    UiBuild::Panel(sliderBack, "Knob", UiAnchors::Center(), {0, 0}, {96, 96}, Color(1, 1, 1, 0.9f), "slider_knob");
    auto* joystick = sliderBack->gameObject()->AddComponent<SteeringJoystick>();
    joystick->yInput = 1.0f;  // the horse runs at its gear's full speed; the gears set the pace
    joystick->leftBtn = HoldButton(canvas, joystick, "LeftButton", UiAnchors::BottomLeft(), {100, 100}, "<",
                                   &SteeringJoystick::LeftPressed, &SteeringJoystick::LeftReleased);
    joystick->rightBtn = HoldButton(canvas, joystick, "RightButton", UiAnchors::BottomRight(), {-100, 100}, ">",
                                    &SteeringJoystick::RightPressed, &SteeringJoystick::RightReleased);
    return SteeringPanel{joystick};
}
