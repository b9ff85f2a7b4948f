// Pointer events through the event system: what is hit, who gets press, drag, release and click,
// and what happens when widgets change between a press and its release.
#include <string>
#include <vector>

#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_event_trigger.h"
#include "platform/ui_image.h"
#include "platform/ui_input.h"
#include "platform/ui_pointer_events.h"
#include "platform/ui_selectable.h"
#include "ui_fixture.h"

namespace {

// Records every handler call it gets, with the positions.
class Probe : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    std::vector<std::string> calls;
    std::vector<PointerEventData> data;
    void OnPointerDown(const PointerEventData& d) override { Record("down", d); }
    void OnDrag(const PointerEventData& d) override { Record("drag", d); }
    void OnPointerUp(const PointerEventData& d) override { Record("up", d); }

private:
    void Record(const char* what, const PointerEventData& d) {
        calls.emplace_back(what);
        data.push_back(d);
    }
};

using Calls = std::vector<std::string>;

class EventSystemTest : public UiFixture {
protected:
    // Two overlapping buttons: B, the later sibling, covers the right half of A.
    void SetUp() override {
        a = CountingButton(canvas, "A", {100, 100}, {200, 100}, &clicksA);
        b = CountingButton(canvas, "B", {200, 100}, {200, 100}, &clicksB);
    }
    Button* a = nullptr;
    Button* b = nullptr;
    int clicksA = 0, clicksB = 0;
    const Vector2 onlyA{150, 150}, overlap{250, 150}, onlyB{350, 150}, nowhere{900, 600};
};

TEST_F(EventSystemTest, TheTopmostWidgetTakesTheTap) {
    UiInput::Tap(in, overlap);
    Step();
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(clicksB, 1);
    UiInput::Tap(in, onlyA);
    UiInput::Tap(in, nowhere);
    Step();
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 1);
    EXPECT_EQ(es.RaycastTop(overlap), b->targetGraphic());
    EXPECT_EQ(es.RaycastTop(nowhere), nullptr);
}

TEST_F(EventSystemTest, ChildrenDrawOverParentsAndCanvasOrderOverHierarchy) {
    // A child is over its parent, but under the parent's later siblings.
    int clicksChildA = 0, clicksChildB = 0;
    CountingButton(a, "A.child", {140, 0}, {20, 100}, &clicksChildA);  // in the overlap
    CountingButton(b, "B.child", {120, 0}, {60, 100}, &clicksChildB);  // around onlyB
    UiInput::Tap(in, {250, 150});
    UiInput::Tap(in, onlyB);
    Step();
    EXPECT_EQ(clicksChildA, 0);
    EXPECT_EQ(clicksB, 1);
    EXPECT_EQ(clicksChildB, 1);

    // A canvas made earlier but sorted higher covers a later one; equal orders go by creation.
    canvas->sortingOrder = 1;
    Canvas* other = UiBuild::Canvas("Other");
    int clicksOther = 0;
    CountingButton(other, "cover", {0, 0}, {1280, 720}, &clicksOther);
    UiInput::Tap(in, onlyB);
    Step();
    EXPECT_EQ(clicksChildB, 2);
    other->sortingOrder = 1;
    for (int i = 0; i < 30; ++i) Step();  // no double click with the tap before
    UiInput::Tap(in, onlyB);
    Step();
    EXPECT_EQ(clicksOther, 1);
    EXPECT_EQ(clicksChildB, 2);
}

TEST_F(EventSystemTest, ANonInteractableButtonOnTopBlocksAndShowsDisabled) {
    b->interactable = false;
    UiInput::Tap(in, overlap);
    Step();
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(clicksB, 0);
    EXPECT_EQ(b->state(), SelectionState::Disabled);
    EXPECT_EQ(b->targetGraphic()->drawColor(), b->colors.disabledColor);
}

TEST_F(EventSystemTest, HiddenOrPassThroughWidgetsOnTopDoNotBlock) {
    struct Case {
        const char* what;
        std::function<void(bool)> hide;  // true hides B from events, false restores it
    };
    const std::vector<Case> cases = {
        {"disabled image", [&](bool h) { b->targetGraphic()->SetEnabled(!h); }},
        {"inactive object", [&](bool h) { b->gameObject()->SetActive(!h); }},
        {"not a raycast target", [&](bool h) { b->targetGraphic()->raycastTarget = !h; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicksA = clicksB = 0;
        c.hide(true);
        UiInput::Tap(in, overlap);
        Step();
        EXPECT_EQ(clicksA, 1);
        EXPECT_EQ(clicksB, 0);
        c.hide(false);
    }
    // A disabled canvas takes nothing at all.
    canvas->SetEnabled(false);
    UiInput::Tap(in, onlyA);
    Step();
    EXPECT_EQ(es.RaycastTop(onlyA), nullptr);
    EXPECT_EQ(clicksA, 1);  // from the last case only
}

TEST_F(EventSystemTest, AClickNeedsPressAndReleaseOnTheSameButton) {
    UiInput::Press(in, onlyA);
    Step();
    EXPECT_EQ(a->state(), SelectionState::Pressed);
    EXPECT_EQ(a->targetGraphic()->drawColor(), a->colors.pressedColor);
    UiInput::Release(in, onlyB);
    Step();
    EXPECT_EQ(a->state(), SelectionState::Normal);
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(clicksB, 0);

    // Leaving and coming back before the release is still a click, over a frame or several.
    UiInput::Press(in, onlyA);
    UiInput::DragTo(in, nowhere);
    Step();
    UiInput::DragTo(in, {120, 120});
    UiInput::Release(in, {120, 120});
    Step();
    EXPECT_EQ(clicksA, 1);

    // Pressing nothing and releasing over a button is no click either.
    UiInput::Press(in, nowhere);
    UiInput::Release(in, onlyA);
    Step();
    EXPECT_EQ(clicksA, 1);
}

TEST_F(EventSystemTest, DragAndReleaseGoToThePressedTargetWherever) {
    // A background with a knob child that takes the hits: the background handles them.
    Image* bg = UiBuild::Panel(canvas, "bg", UiAnchors::BottomLeft(), {600, 0}, {400, 100});
    auto* probe = bg->gameObject()->AddComponent<Probe>();
    UiBuild::Panel(bg, "knob", UiAnchors::Center(), {}, {50, 50});

    UiInput::Press(in, {800, 50});  // on the knob
    UiInput::DragTo(in, {820, 60});
    UiInput::DragTo(in, onlyB);  // over another widget
    UiInput::Release(in, onlyA);
    Step();
    EXPECT_EQ(probe->calls, (Calls{"down", "drag", "drag", "up"}));
    EXPECT_EQ(probe->data[0].pointerPress, bg->gameObject());
    EXPECT_EQ(probe->data[1].position, (Vector2{820, 60}));
    EXPECT_EQ(probe->data[1].delta, (Vector2{20, 10}));
    EXPECT_EQ(probe->data[2].pressPosition, (Vector2{800, 50}));
    EXPECT_EQ(probe->data[3].position, onlyA);
    EXPECT_EQ(clicksA + clicksB, 0);

    // Moves without a press are nobody's drag.
    UiInput::DragTo(in, {800, 50});
    Step();
    EXPECT_EQ(probe->calls.size(), 4u);
}

TEST_F(EventSystemTest, PointersAreTrackedSeparately) {
    // Two steering buttons held at once; each release stops only its own.
    auto* left = a->gameObject()->AddComponent<EventTrigger>();
    auto* right = UiBuild::Button(canvas, "R", UiAnchors::BottomLeft(), {800, 100}, {100, 100})
                      ->gameObject()->AddComponent<EventTrigger>();
    std::vector<std::string> log;
    left->onPointerDown.AddListener([&] { log.push_back("L down"); });
    left->onPointerUp.AddListener([&] { log.push_back("L up"); });
    right->onPointerDown.AddListener([&] { log.push_back("R down"); });
    right->onPointerUp.AddListener([&] { log.push_back("R up"); });

    UiInput::Press(in, onlyA, 0);
    UiInput::Press(in, {850, 150}, 1);
    UiInput::Release(in, nowhere, 1);
    Step();
    EXPECT_EQ(log, (Calls{"L down", "R down", "R up"}));
    EXPECT_TRUE(es.IsPointerPressed(0));
    EXPECT_EQ(a->state(), SelectionState::Pressed);  // the Button on the same object got the press too
    UiInput::Release(in, onlyA, 0);
    Step();
    EXPECT_EQ(log.back(), "L up");
    EXPECT_EQ(clicksA, 1);
}

TEST_F(EventSystemTest, APressWithoutReleaseIsReleasedByTheNextPress) {
    auto* probe = a->gameObject()->AddComponent<Probe>();
    UiInput::Press(in, onlyA);
    UiInput::Press(in, onlyB);
    Step();
    EXPECT_EQ(probe->calls, (Calls{"down", "up"}));
    EXPECT_EQ(a->state(), SelectionState::Normal);
    EXPECT_EQ(clicksA, 0);
}

TEST_F(EventSystemTest, ATargetDestroyedOrHiddenBetweenPressAndReleaseGetsNothing) {
    a->gameObject()->AddComponent<Probe>();  // would be called after its death if handles were raw
    UiInput::Press(in, onlyA);
    Step();
    Object::Destroy(a->gameObject());
    Step();  // really gone now
    UiInput::DragTo(in, {160, 160});
    UiInput::Release(in, onlyA);
    Step();
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(es.RaycastTop(onlyA), nullptr);

    auto* probeB = b->gameObject()->AddComponent<Probe>();
    UiInput::Press(in, onlyB);
    Step();
    b->gameObject()->SetActive(false);
    UiInput::Release(in, onlyB);
    Step();
    b->gameObject()->SetActive(true);
    EXPECT_EQ(probeB->calls, (Calls{"down"}));
    EXPECT_EQ(clicksB, 0);
    EXPECT_EQ(b->state(), SelectionState::Normal);
}

TEST_F(EventSystemTest, AHandlerThatDestroysItsWidgetStillCompletesTheEvent) {
    // The click closes the dialog that holds the button; the same frame goes on.
    a->onClick.AddListener([&] { Object::Destroy(a->gameObject()); });
    UiInput::Tap(in, onlyA);
    UiInput::Tap(in, onlyA);  // already going: no second click
    Step();
    EXPECT_EQ(clicksA, 1);
    Step();
    EXPECT_EQ(es.RaycastTop(onlyA), nullptr);
}

// A click on X puts Y in its place. The second press of a double click goes to nothing when it
// lands on another widget than the one clicked, near the click and soon after it.
TEST_F(EventSystemTest, TheSecondPressOfADoubleClickIgnoresAWidgetTheFirstBrought) {
    struct Case {
        const char* name;
        double after;  // seconds from the first click to the second press
        Vector2 offset;
        bool brings;  // the first click puts Y where X was
        int clicksX, clicksY;
    };
    const Case cases[] = {
        {"double click on X, which brings Y", 0.1, {0, 0}, true, 1, 0},
        {"a little off the first click", 0.2, {20, -10}, true, 1, 0},
        {"after the double click's time", 0.4, {0, 0}, true, 1, 1},
        {"double click on X, which stays", 0.1, {0, 0}, false, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int clicksX = 0, clicksY = 0;
        Button* x = CountingButton(canvas, "X", {600, 400}, {200, 80}, &clicksX);
        Button* y = CountingButton(canvas, "Y", {600, 400}, {200, 80}, &clicksY);
        y->gameObject()->SetActive(false);
        if (c.brings)
            x->onClick.AddListener([x, y] {
                x->gameObject()->SetActive(false);
                y->gameObject()->SetActive(true);
            });
        for (int i = 0; i < 30; ++i) Step();
        const Vector2 at = UiTest::ScreenCenterOf(*x);
        UiInput::Tap(in, at);
        Step();
        const int frames = static_cast<int>(c.after * 60 + 0.5) - 1;
        for (int i = 0; i < frames; ++i) Step();
        UiInput::Tap(in, at + c.offset);
        Step();
        EXPECT_EQ(clicksX, c.clicksX);
        EXPECT_EQ(clicksY, c.clicksY);
        Object::Destroy(x->gameObject());
        Object::Destroy(y->gameObject());
        Step();
    }
    // Two quick taps on different widgets far apart are two clicks.
    UiInput::Tap(in, onlyA);
    Step();
    UiInput::Tap(in, nowhere);
    UiInput::Tap(in, onlyB);
    Step();
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 1);
}

}  // namespace
