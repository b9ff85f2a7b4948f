#pragma once
// The steering methods by number, kept beside the settings screen. The stored choice is the pair of
// presence flags "useAccelerometer" and "useButtons"; nothing reads this enumeration.
enum class ControlType { SteeringWheel = 0, Buttons = 1 };
