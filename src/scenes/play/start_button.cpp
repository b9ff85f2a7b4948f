#include "scenes/play/start_button.h"

#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "riding/steering_joystick.h"
#include "scenes/scene_builders.h"

Button* BuildStartButton(const Component* canvas, SteeringJoystick* joystick) {
    // Low on the right, under the thumb that will change gear, clear of the horse and the fence ahead.
    Button* start =
        ClickButton(canvas, "StartButton", UiAnchors::BottomRight(), {-20, 130}, {300, 96}, "Start", nullptr);
    // The button hands itself to StartGame; a click comes only from a live button.
    start->onClick.AddListener(WeakCall(joystick, &SteeringJoystick::StartGame, start->gameObject()));
    return start;
}
