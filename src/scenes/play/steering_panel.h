#pragma once
// The steering controls: the slider along the bottom (its knob the first child) with the steering
// joystick, and the left and right buttons in the corners, which steer while held.

class Component;
class SteeringJoystick;

struct SteeringPanel {
    SteeringJoystick* joystick = nullptr;
};

SteeringPanel BuildSteeringPanel(const Component* canvas);
