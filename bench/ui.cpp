// Cost of one pointer event through the event system over a canvas of 200 buttons: a tap (press
// and release, with the click) and a drag step. Figures are read by people, never asserted.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_event_system.h"
#include "platform/ui_input.h"
#include "platform/ui_rect_transform.h"

namespace {

// 10 rows of 20 buttons, each with a label; a row is a rect of its own, so the tree is four deep.
struct Stage {
    Runtime rt;
    InputSystem in;
    EventSystem es{&in};
    int clicks = 0;
    Button* last = nullptr;

    Stage() {
        Screen::SetSize(1920, 1080);
        rt.AddService(&in);
        rt.AddService(&es);
        Canvas* canvas = UiBuild::Canvas("Canvas", {1280, 720});
        for (int row = 0; row < 10; ++row) {
            RectTransform* line =
                UiBuild::Rect(canvas, "row", UiAnchors::BottomLeft(), {0, row * 72.0f}, {1280, 72});
            for (int col = 0; col < 20; ++col) {
                last = UiBuild::Button(line, "b", UiAnchors::BottomLeft(), {col * 64.0f + 2, 2}, {60, 68}, "Go");
                last->onClick.AddListener([this] { ++clicks; });
            }
        }
        for (int i = 0; i < 3; ++i) rt.Frame(1.0 / 60);
    }
    // Hands the queued events to the event system without the rest of the frame.
    void Dispatch() {
        in.OnInput();
        es.OnInput();
    }
};

void BM_TapOver200Buttons(benchmark::State& state) {
    Stage s;
    const Vector2 at = UiTest::ScreenCenterOf(*s.last);  // the last drawn: every rect is tested before it wins
    UiInput::Tap(s.in, at);
    s.Dispatch();
    const long long before = g_allocations.load();
    long long taps = 0;
    for (auto _ : state) {
        UiInput::Tap(s.in, at);
        s.Dispatch();
        ++taps;
    }
    state.counters["allocs_per_tap"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(taps);
    if (s.clicks != taps + 1) state.SkipWithError("a tap missed its button");
}
BENCHMARK(BM_TapOver200Buttons)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_DragStep(benchmark::State& state) {
    Stage s;
    const Vector2 at = UiTest::ScreenCenterOf(*s.last);
    UiInput::Press(s.in, at);
    s.Dispatch();
    float dx = 0;
    for (auto _ : state) {
        dx = dx > 10 ? 0 : dx + 1;
        UiInput::DragTo(s.in, at + Vector2{dx, 0});
        s.Dispatch();
    }
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
