#include "scenes/play/start_button.h"

#include "riding/steering_joystick.h"
#include "scenes/scene_builders.h"

Button* BuildStartButton(const Component* canvas, SteeringJoystick* joystick) {
    Button* start = ClickButton(canvas, "StartButton", UiAnchors::Center(), {0, 0}, {320, 110}, "Start", nullptr);
    // The button hands itself to StartGame; a click comes only from a live button.
    start->onClick.AddListener(WeakCall(joystick, &SteeringJoystick::StartGame, start->gameObject()));
    return start;
}
