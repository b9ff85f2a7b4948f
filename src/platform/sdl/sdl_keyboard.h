#pragma once
// The keyboard: keys and typed text become the input's key presses and text, and text input (a
// phone's on-screen keyboard) runs only while a field is being edited.
#include <SDL.h>

class InputSystem;

class SdlKeyboard {
public:
    // Queues a key press or release or typed text; false for an event of another device.
    bool Handle(const SDL_Event& e, InputSystem& input);
    // Starts or stops text input to follow the focused field, once a frame.
    void FollowTextField();
    void StopTextInput();

private:
    bool textInput_ = false;
};
