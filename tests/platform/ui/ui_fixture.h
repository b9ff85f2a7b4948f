#pragma once
#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_event_system.h"
#include "platform/ui_input.h"

// A runtime with input and the event system, on a 1280x720 screen, and one canvas of the same
// reference size (scale 1), so reference units are pixels unless a test changes the screen.
class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        Screen::SetSize(1280, 720);
        rt.AddService(&in);
        rt.AddService(&es);
        canvas = UiBuild::Canvas("Canvas", {1280, 720});
    }
    ~UiFixture() override { Screen::SetSize(1280, 720); }

    void Step() { rt.Frame(1.0 / 60); }
    void TapAndStep(const Component& widget) {
        UiInput::TapOn(in, widget);
        Step();
    }
    // A button counting its clicks.
    Button* CountingButton(const Component* parent, const char* name, Vector2 pos, Vector2 size, int* clicks) {
        Button* b = UiBuild::Button(parent, name, UiAnchors::BottomLeft(), pos, size);
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    Runtime rt;
    InputSystem in;
    EventSystem es{&in};
    Canvas* canvas = nullptr;
};
