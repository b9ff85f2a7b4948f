#pragma once
// The start button in the middle of the screen; the steering joystick starts the ride with it.
#include "platform/objects.h"

class Button;
class SteeringJoystick;

Button* BuildStartButton(const Component* canvas, SteeringJoystick* joystick);
