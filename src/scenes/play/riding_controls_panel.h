#pragma once
// The riding controls: faster, slower and jump, acting on whichever horse the level controller set
// up. Hidden until the ride starts (the steering joystick shows them).
#include "platform/ui.h"

class SteeringJoystick;

void BuildRidingControlsPanel(const Component* canvas, SteeringJoystick* joystick);
