/*
 * Turns SDL key and text events into entries queued on the InputSystem, and switches SDL's text
 * input on and off with the focused field. Handle takes events as they come and looks keys up
 * through MapKey; FollowTextField, called once a frame, compares the field's state with
 * textInput_. That flag is shared: Handle reads it to decide whether a held Backspace repeats, so
 * the methods that switch text input must keep it in step with SDL.
 */
#include "platform/sdl/sdl_keyboard.h"

#include "platform/input.h"
#include "platform/objects.h"
#include "platform/ui_event_system.h"
#include "platform/ui_input_field.h"

namespace {
// Works on keycodes, so letters follow the player's layout rather than the key's place on the
// board. A key without a case gives KeyCode::None, which Handle takes as nothing to queue.
KeyCode MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_a: return KeyCode::A;
        case SDLK_d: return KeyCode::D;
        case SDLK_e: return KeyCode::E;
        case SDLK_f: return KeyCode::F;
        case SDLK_j: return KeyCode::J;
        case SDLK_p: return KeyCode::P;
        case SDLK_q: return KeyCode::Q;
        case SDLK_r: return KeyCode::R;
        case SDLK_s: return KeyCode::S;
        case SDLK_w: return KeyCode::W;
        case SDLK_x: return KeyCode::X;
        case SDLK_z: return KeyCode::Z;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_F11: return KeyCode::F11;
        case SDLK_F12: return KeyCode::F12;
        default: return KeyCode::None;
    }
}
}  // namespace

bool SdlKeyboard::Handle(const SDL_Event& e, InputSystem& input) {
    switch (e.type) {
        case SDL_KEYDOWN: {
            const KeyCode k = MapKey(e.key.keysym.sym);
            if (k != KeyCode::None && !e.key.repeat) input.QueueKeyDown(k);
            // A held Backspace repeats while a field is edited.
            if (k == KeyCode::Backspace && e.key.repeat && textInput_) {
                // The release comes first so that the repeat reads as a fresh press; the test
                // above has already dropped repeats for every key.
                input.QueueKeyUp(k);
                input.QueueKeyDown(k);
            }
            return true;
        }
        case SDL_KEYUP: {
            const KeyCode k = MapKey(e.key.keysym.sym);
            if (k != KeyCode::None) input.QueueKeyUp(k);
            return true;
        }
        case SDL_TEXTINPUT:
            input.QueueText(e.text.text);
            return true;
        default:
            return false;
    }
}

void SdlKeyboard::FollowTextField() {
    // Text input (and a phone's on-screen keyboard) only while a field is being edited.
    bool editing = false;
    // Any missing link, be it no event system, nothing selected or no InputField on the selection,
    // leaves editing false and so ends text input.
    if (EventSystem* es = EventSystem::current())
        if (GameObject* sel = es->currentSelectedGameObject())
            if (const InputField* f = sel->GetComponent<InputField>()) editing = f->isFocused();
    // SDL is called on a change alone, not every frame.
    if (editing != textInput_) {
        if (editing)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
        textInput_ = editing;
    }
}

void SdlKeyboard::StopTextInput() {
    SDL_StopTextInput();
    textInput_ = false;
}
