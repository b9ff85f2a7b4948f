// Platform events as the window hands them to the InputSystem: SDL events pushed into SDL's queue,
// then read back as the game reads input.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl/window_fixture.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/ui_build.h"
#include "platform/ui_canvas.h"
#include "platform/ui_event_system.h"
#include "platform/ui_input.h"
#include "platform/ui_input_field.h"

namespace {

// All tests share the one window gl_test::Window keeps for the process, while each test gets its
// own InputSystem. Whatever a test leaves behind in SDL's queue or in the window would therefore
// reach the next one.
class WindowInput : public ::testing::Test {
protected:
    // A skip here also keeps the test body from running, so the bodies use window_ without a null
    // check. The flush drops events left by opening the window or by an earlier test, which would
    // otherwise upset exact counts such as the three pointer events below.
    void SetUp() override {
        window_ = gl_test::Window(why_);
        if (!window_) GTEST_SKIP() << "no OpenGL to be had: " << why_;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Pumps the pushed events into the input system and runs its step, as a frame does.
    void Pump() {
        window_->PumpEvents(input_);
        input_.OnInput();
    }
    // SDL copies the event into its queue and returns 1 only if it was added; 0 means an event
    // filter dropped it. A failed ASSERT leaves just this function, so the test itself goes on.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Fills the button member of the event union, so it suits press and release only; motion
    // events are built by hand. Coordinates are SDL's, with y counted down from the top.
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // Sets the keycode alone; the scancode stays zero.
    static SDL_Event Key(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        return e;
    }
    std::string why_;
    GameWindow* window_ = nullptr;
    InputSystem input_;
};

// SDL's y is turned over against the drawable height: with 720 rows, a press at y 50 arrives as
// 670 and the release at y 60 as 660.
TEST_F(WindowInput, MouseBecomesPointerZeroWithTheOriginAtTheBottomLeft) {
    const int h = window_->drawableHeight();
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 130;
    move.motion.y = 60;
    Push(move);
    Push(Mouse(SDL_MOUSEBUTTONUP, 130, 60));
    Pump();
    const auto& ev = input_.pointerEvents();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].phase, PointerPhase::Down);
    EXPECT_EQ(ev[0].pointerId, 0);
    EXPECT_FLOAT_EQ(ev[0].position.x, 100);
    EXPECT_FLOAT_EQ(ev[0].position.y, static_cast<float>(h - 50));
    EXPECT_EQ(ev[1].phase, PointerPhase::Move);
    EXPECT_EQ(ev[2].phase, PointerPhase::Up);
    EXPECT_FLOAT_EQ(ev[2].position.y, static_cast<float>(h - 60));
}

// Finger positions are fractions of the window with y down, so 0.25 from the top becomes 0.75 of
// the height from the bottom. Pointer 0 belongs to the mouse, hence an id of at least 1 here.
TEST_F(WindowInput, FingersArePointersOfTheirOwnAndTheirMouseEchoIsIgnored) {
    const int w = window_->drawableWidth(), h = window_->drawableHeight();
    SDL_Event down{};
    down.type = SDL_FINGERDOWN;
    down.tfinger.fingerId = 77;
    down.tfinger.x = 0.5f;
    down.tfinger.y = 0.25f;
    Push(down);
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 640, 180, SDL_TOUCH_MOUSEID));  // SDL's echo of the finger
    // Copying the press keeps fingerId 77, by which the release finds the same pointer.
    SDL_Event up = down;
    up.type = SDL_FINGERUP;
    Push(up);
    Pump();
    const auto& ev = input_.pointerEvents();
    ASSERT_EQ(ev.size(), 2u) << "the synthetic mouse press came through as a second pointer";
    EXPECT_GE(ev[0].pointerId, 1);
    EXPECT_EQ(ev[1].pointerId, ev[0].pointerId);
    EXPECT_FLOAT_EQ(ev[0].position.x, 0.5f * static_cast<float>(w));
    EXPECT_FLOAT_EQ(ev[0].position.y, 0.75f * static_cast<float>(h));
    EXPECT_EQ(ev[1].phase, PointerPhase::Up);
}

TEST_F(WindowInput, KeysDriveTheAxesAndEscapeIsTheBackKey) {
    struct Case {
        SDL_Keycode key;
        const char* axis;
        float value;
    };
    // Each key is released and pumped before the next goes down, so opposite keys on one axis are
    // not held together and the return to 0 is checked as well.
    for (const Case c : {Case{SDLK_a, "Horizontal", -1}, Case{SDLK_RIGHT, "Horizontal", 1}, Case{SDLK_w, "Vertical", 1},
                         Case{SDLK_DOWN, "Vertical", -1}}) {
        SCOPED_TRACE(c.key);
        Push(Key(SDL_KEYDOWN, c.key));
        Pump();
        EXPECT_FLOAT_EQ(input_.GetAxis(c.axis), c.value);
        Push(Key(SDL_KEYUP, c.key));
        Pump();
        EXPECT_FLOAT_EQ(input_.GetAxis(c.axis), 0);
    }
    Push(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    Pump();
    EXPECT_TRUE(input_.GetKeyDown(KeyCode::Escape));
    // Without a tilt sensor, the steering keys stand in for tilting the device.
    Push(Key(SDL_KEYDOWN, SDLK_LEFT));
    Pump();
    Pump();  // the tilt follows the keys held at the previous pump
    EXPECT_LT(input_.acceleration().x, -0.3f);
    Push(Key(SDL_KEYUP, SDLK_LEFT));
    Pump();
}

TEST_F(WindowInput, TypedTextAndFocusLoss) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The ë takes two bytes in UTF-8, so this also shows that text beyond ASCII comes through
    // whole.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "Zoë");
    Push(text);
    int lost = 0;
    window_->SetFocusLostCallback([&] { ++lost; });
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    Pump();
    // The window outlives this test and the callback refers to the local lost, so it must be taken
    // off before returning.
    window_->SetFocusLostCallback(nullptr);
    EXPECT_EQ(input_.inputString(), "Zoë");
    EXPECT_EQ(lost, 1);
}

// A phone's keyboard (and SDL's text events) only while a field is being edited.
TEST_F(WindowInput, TextInputRunsWhileAFieldIsEdited) {
    Runtime runtime;
    EventSystem events(&input_);
    runtime.AddService(&input_);
    runtime.AddService(&events);
    input_.SetScreenSize(window_->drawableWidth(), window_->drawableHeight());
    InputField* field = nullptr;
    // The builder runs during LoadSceneNow; until then field is null.
    runtime.RegisterScene("Form", [&](Scene&) {
        field = UiBuild::InputField(UiBuild::Canvas("Form"), "Name", UiAnchors::Center(), {0, 0}, {400, 80});
    });
    ASSERT_TRUE(runtime.LoadSceneNow("Form"));
    runtime.Frame(1.0 / 60);
    window_->PumpEvents(input_);
    // SDL 2 may switch text input on by itself when video starts, so this is not a given even
    // before the first tap.
    EXPECT_FALSE(SDL_IsTextInputActive());
    UiInput::TapOn(input_, *field);
    runtime.Frame(1.0 / 60);
    // The frame handles the tap and moves the focus; SDL's state is looked at only after the pump
    // that follows.
    ASSERT_TRUE(field->isFocused());
    window_->PumpEvents(input_);
    EXPECT_TRUE(SDL_IsTextInputActive());
    UiInput::Tap(input_, {5, 5});  // elsewhere: the edit ends
    runtime.Frame(1.0 / 60);
    window_->PumpEvents(input_);
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(SDL_IsTextInputActive());
}

}  // namespace
