#include "scenes/play/steering_panel.h"

#include "platform/ui_build.h"
#include "platform/ui_event_trigger.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "riding/steering_joystick.h"

namespace {
GameObject* HoldButton(const Component* canvas, SteeringJoystick* joystick, const char* name, UiAnchors at,
                       Vector2 pos, const char* label, void (SteeringJoystick::*down)(),
                       void (SteeringJoystick::*up)()) {
    Image* face = UiBuild::Panel(canvas, name, at, pos, {120, 120}, Color(1, 1, 1, 0.5f), "steer_button");
    UiBuild::Label(face, "Label", UiAnchors::Stretch(), {0, 0}, {0, 0}, label, 48);
    auto* trigger = face->gameObject()->AddComponent<EventTrigger>();
    trigger->onPointerDown.AddListener(WeakCall(joystick, down));
    trigger->onPointerUp.AddListener(WeakCall(joystick, up));
    return face->gameObject();
}
}  // namespace

SteeringPanel BuildSteeringPanel(const Component* canvas) {
    // Low and slim: the fence the horse is about to jump passes just above it.
    Image* sliderBack = UiBuild::Panel(canvas, "SteeringSlider", UiAnchors::Bottom(), {0, 16}, {520, 84},
                                       Color(1, 1, 1, 0.35f), "slider_background");
    UiBuild::Panel(sliderBack, "Knob", UiAnchors::Center(), {0, 0}, {76, 76}, Color(1, 1, 1, 0.9f), "slider_knob");
    auto* joystick = sliderBack->gameObject()->AddComponent<SteeringJoystick>();
    joystick->yInput = 1.0f;  // the horse runs at its gear's full speed; the gears set the pace
    // Both under the left thumb; the right one holds the gears and the jump.
    joystick->leftBtn = HoldButton(canvas, joystick, "LeftButton", UiAnchors::BottomLeft(), {16, 16}, "<",
                                   &SteeringJoystick::LeftPressed, &SteeringJoystick::LeftReleased);
    joystick->rightBtn = HoldButton(canvas, joystick, "RightButton", UiAnchors::BottomLeft(), {148, 16}, ">",
                                    &SteeringJoystick::RightPressed, &SteeringJoystick::RightReleased);
    return SteeringPanel{joystick};
}
