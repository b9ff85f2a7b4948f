#pragma once
// Tilt in the browser: the page's device orientation (the "deviceorientation" events the page's
// script keeps), turned into the acceleration the input system reads. Until a first event with
// angles has come (a desktop browser never sends one) the device counts as one without a tilt
// sensor, and the keys stand in.
class InputSystem;

class BrowserTilt {
public:
    // Once a frame, before the input step; true when a sensor fed the input.
    static bool Feed(InputSystem& input);
};
