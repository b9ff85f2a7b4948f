#pragma once
// The riding controls: faster, slower and jump, acting on whichever horse the level controller set
// up. Hidden until the ride starts (the steering joystick shows them).

class Component;
class SteeringJoystick;

void BuildRidingControlsPanel(const Component* canvas, SteeringJoystick* joystick);
