#pragma once
// The mouse and touch fingers: the mouse is pointer 0, fingers are numbered 1.. as they go down,
// so that they never collide with the mouse; the mouse events SDL makes from touches are ignored.
#include <SDL.h>

class InputSystem;
struct SdlWindowMetrics;

class SdlPointers {
public:
    // Queues a pointer event; false for an event of another device.
    bool Handle(const SDL_Event& e, const SdlWindowMetrics& window, InputSystem& input);

private:
    // The slot of a finger (1..), allocating a free one for a finger going down; -1 for none.
    int FingerSlot(SDL_FingerID id, bool allocate);

    // Every pointer the event system tells apart but the mouse's (checked beside the code).
    static constexpr int kFingers = 9;
    SDL_FingerID fingers_[kFingers] = {};
    bool fingerUsed_[kFingers] = {};
};
