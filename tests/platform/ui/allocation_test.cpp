// Pointer events are handled every frame: the event system's path from a queued tap to a click
// must not touch the heap once the widgets exist.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <cstdlib>
#include <new>

#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_event_trigger.h"
#include "platform/ui_input.h"
#include "platform/ui_rect_transform.h"
#include "ui_fixture.h"

namespace {
thread_local long t_allocations = 0;
}

void* operator new(std::size_t n) {
    ++t_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST_F(UiFixture, TapPressDragAndReleaseDoNotAllocate) {
    int clicks = 0;
    Button* target = nullptr;
    for (int row = 0; row < 5; ++row) {
        RectTransform* line = UiBuild::Rect(canvas, "row", UiAnchors::BottomLeft(), {0, row * 100.0f}, {1280, 100});
        for (int col = 0; col < 10; ++col) {
            Button* b = CountingButton(line, "b", {col * 120.0f, 10}, {100, 80}, &clicks);
            b->gameObject()->AddComponent<EventTrigger>()->onPointerDown.AddListener([] {});
            target = b;
        }
    }
    const Vector2 at = UiTest::ScreenCenterOf(*target);
    for (int i = 0; i < 2; ++i) {  // warm up the queues
        UiInput::Tap(in, at);
        Step();
    }
    ASSERT_EQ(clicks, 2);

    UiInput::Press(in, at);
    UiInput::DragTo(in, at + Vector2{5, 5});
    UiInput::Release(in, at);
    in.OnInput();
    const long before = t_allocations;
    es.OnInput();
    EXPECT_EQ(t_allocations - before, 0);
    EXPECT_EQ(clicks, 3);
}

}  // namespace
