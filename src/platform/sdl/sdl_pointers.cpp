/*
 * Turns mouse and touch events into pointer events on the InputSystem, in drawable pixels with y
 * up. Handle scales mouse positions through SdlWindowMetrics and finger positions by the drawable
 * size, and asks FingerSlot which pointer number a finger has. A slot is taken on finger down,
 * found again on each motion and freed on finger up, so the number stays the same for as long as a
 * touch lasts.
 */
#include "platform/sdl/sdl_pointers.h"

#include "platform/input.h"
#include "platform/sdl/sdl_window_metrics.h"
#include "platform/ui_event_system.h"

bool SdlPointers::Handle(const SDL_Event& e, const SdlWindowMetrics& window, InputSystem& input) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Other buttons and the events SDL makes from touches count as handled, although
            // nothing is queued for them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            input.QueuePointer({e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up, 0,
                                window.ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            input.QueuePointer({PointerPhase::Move, 0,
                                window.ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int id = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            // A finger that found no free slot when it went down has its motions and release
            // dropped too.
            if (id < 0) return true;
            // Fingers come normalised to the window, 0..1 with y down.
            const Vector2 p{e.tfinger.x * static_cast<float>(window.width),
                            (1.0f - e.tfinger.y) * static_cast<float>(window.height)};
            const PointerPhase phase = e.type == SDL_FINGERDOWN   ? PointerPhase::Down
                                       : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                                : PointerPhase::Move;
            input.QueuePointer({phase, id, p});
            // Pointer 1 is index 0 here, since pointer 0 is the mouse.
            if (e.type == SDL_FINGERUP) fingerUsed_[id - 1] = false;
            return true;
        }
        default:
            return false;
    }
}

int SdlPointers::FingerSlot(SDL_FingerID id, bool allocate) {
    static_assert(kFingers == EventSystem::kMaxPointers - 1, "a slot for every pointer but the mouse");
    // The used flag is needed beside the id, because a freed slot still holds its old id.
    for (int i = 0; i < kFingers; ++i)
        if (fingerUsed_[i] && fingers_[i] == id) return i + 1;
    if (!allocate) return -1;
    // The lowest free slot is taken: with fingers in slots 1 and 3, the next one down becomes 2.
    for (int i = 0; i < kFingers; ++i)
        if (!fingerUsed_[i]) {
            fingerUsed_[i] = true;
            fingers_[i] = id;
            return i + 1;
        }
    return -1;
}
