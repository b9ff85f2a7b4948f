#pragma once
// A game controller: the left stick and the d-pad steer (through the axes), B and Back are the back
// key, A is Space, and a pad with an accelerometer is the tilt sensor. One pad at a time.
#include <SDL.h>

class InputSystem;

class SdlGamepad {
public:
    SdlGamepad() = default;
    ~SdlGamepad() { Close(); }
    SdlGamepad(const SdlGamepad&) = delete;
    SdlGamepad& operator=(const SdlGamepad&) = delete;

    // Opens the pads already plugged in (the first that is a game controller).
    void OpenAttached();
    // Takes a pad being plugged in or out and its buttons; false for an event of another device.
    bool Handle(const SDL_Event& e, InputSystem& input);
    // Once a frame: the stick's axes, handed back to the keyboard once the stick rests.
    void FeedSticks(InputSystem& input);
    // Once a frame: the pad's accelerometer as the tilt sensor; false when the pad has none.
    bool FeedTilt(InputSystem& input);
    void Close();

private:
    void Open(int index);

    SDL_GameController* pad_ = nullptr;
    bool hasAccel_ = false;
    bool stickSteering_ = false;  // whether the stick last wrote the axes
};
