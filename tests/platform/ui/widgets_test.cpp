// Events, toggles and their groups, input fields, image fills and the draw order.
#include <string>
#include <vector>

#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_draw.h"
#include "platform/ui_event.h"
#include "platform/ui_graphic.h"
#include "platform/ui_image.h"
#include "platform/ui_input.h"
#include "platform/ui_input_field.h"
#include "platform/ui_text.h"
#include "platform/ui_toggle.h"
#include "platform/ui_toggle_group.h"
#include "ui_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Drives the widgets as a player would, by queueing taps, keys or text and running one frame, and
// also through direct calls to their setters. Listeners append to string logs, so one comparison
// checks which notifications came, in what order and with what values. Events are tested first
// without any runtime, because toggles, input fields and buttons all report through them. The fill
// and draw order tests need no frame and read their results directly.
TEST(Event, CallsListenersInBindOrderWithTheArguments) {
    Event<int, const std::string&> e;
    Strings log;
    e.AddListener([&](int n, const std::string& s) { log.push_back("first " + std::to_string(n) + s); });
    e.AddListener([&](int n, const std::string& s) { log.push_back("second " + std::to_string(n) + s); });
    e.Invoke(3, "x");
    EXPECT_EQ(log, (Strings{"first 3x", "second 3x"}));
    e.RemoveAllListeners();
    e.Invoke(4, "y");
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(e.listenerCount(), 0u);
}

TEST(Event, ListenersMayChangeTheEventThatCallsThem) {
    Event<> e;
    Strings log;
    // Binding during a call: the new one first runs on the next call.
    e.AddListener([&] {
        // This listener adds another one on each call, so the second Invoke also leaves a further
        // "late" bound that has not yet run.
        log.push_back("a");
        e.AddListener([&] { log.push_back("late"); });
    });
    e.Invoke();
    EXPECT_EQ(log, (Strings{"a"}));
    log.clear();
    e.Invoke();
    EXPECT_EQ(log, (Strings{"a", "late"}));

    // Unbinding everything from inside a listener with captures: the rest do not run, nothing dangles.
    Event<> f;
    log.clear();
    auto big = std::make_shared<std::string>("captured");
    // big is captured by value and read after the listener has removed itself, so Invoke must keep
    // the running function alive until it returns.
    f.AddListener([&, big] {
        f.RemoveAllListeners();
        log.push_back(*big);  // its own captures still live
        f.AddListener([&] { log.push_back("after"); });
    });
    f.AddListener([&] { log.push_back("never"); });
    f.Invoke();
    // "never" was bound when the call began but removed before its turn, and "after" was bound
    // during the call, so neither runs in this round.
    EXPECT_EQ(log, (Strings{"captured"}));
    f.Invoke();
    EXPECT_EQ(log, (Strings{"captured", "after"}));
    EXPECT_EQ(f.listenerCount(), 1u);

    // A listener that raises its own event again.
    Event<int> g;
    std::vector<int> seen;
    g.AddListener([&](int n) {
        seen.push_back(n);
        // The condition ends the recursion: 2 raises 1, 1 raises 0, and 0 raises nothing.
        if (n > 0) g.Invoke(n - 1);
    });
    g.Invoke(2);
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 0}));
}

class ToggleTest : public UiFixture {
protected:
    // The listener keeps the name and log pointers rather than copies, so both must outlive the
    // toggle. Callers pass literals and the fixture's own log, and x values 100 apart so that the
    // 80 wide toggles do not overlap.
    Toggle* Make(const char* name, float x, std::vector<std::string>* log) {
        Toggle* t = UiBuild::Toggle(canvas, name, UiAnchors::BottomLeft(), {x, 100}, {80, 40}, name);
        t->onValueChanged.AddListener([log, name](bool on) { log->push_back(std::string(name) + (on ? " on" : " off")); });
        return t;
    }
    Strings log;
};

TEST_F(ToggleTest, SetWithAndWithoutNotificationAndClicks) {
    Toggle* t = Make("t", 100, &log);
    // The check mark's enabled state has to follow isOn on both the silent and the notifying path.
    Graphic* check = t->graphic.get();
    EXPECT_FALSE(check->enabled());

    t->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(check->enabled());
    EXPECT_TRUE(log.empty());
    t->SetIsOn(true);  // no change, no notification
    EXPECT_TRUE(log.empty());
    t->SetIsOn(false);
    EXPECT_EQ(log, (Strings{"t off"}));
    EXPECT_FALSE(check->enabled());

    TapAndStep(*t);
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(log.back(), "t on");
    t->interactable = false;
    TapAndStep(*t);
    EXPECT_TRUE(t->isOn());
    // The two entries are "t off" and "t on"; the tap on the toggle that is not interactable added
    // none.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ToggleTest, GroupKeepsOneOn) {
    auto* group = canvas->gameObject()->AddComponent<ToggleGroup>();
    Toggle* x = Make("x", 100, &log);
    Toggle* y = Make("y", 200, &log);
    Toggle* z = Make("z", 300, &log);
    for (Toggle* t : {x, y, z}) t->SetGroup(group);
    EXPECT_FALSE(group->AnyTogglesOn());

    TapAndStep(*x);
    TapAndStep(*y);
    // The toggle that loses its place reports before the new one, so a listener hears "x off"
    // ahead of "y on".
    EXPECT_EQ(log, (Strings{"x on", "x off", "y on"}));
    EXPECT_EQ(group->ActiveToggle(), y);
    EXPECT_FALSE(x->graphic->enabled());

    // The only one that is on cannot be switched off, by a click or a call.
    log.clear();
    TapAndStep(*y);
    y->SetIsOn(false);
    EXPECT_TRUE(y->isOn());
    EXPECT_TRUE(log.empty());

    // Silently: the others go off silently too.
    z->SetIsOnWithoutNotify(true);
    EXPECT_FALSE(y->isOn());
    EXPECT_TRUE(log.empty());

    // With this set, the last toggle that is on may be switched off by a tap. The log is still
    // empty from the silent change, so "z off" is the only entry.
    group->allowSwitchOff = true;
    TapAndStep(*z);
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(log, (Strings{"z off"}));

    group->allowSwitchOff = false;
    x->SetIsOnWithoutNotify(true);
    // Clears the group even though allowSwitchOff is false; that rule holds back a single toggle,
    // not this call.
    group->SetAllTogglesOff();
    EXPECT_FALSE(group->AnyTogglesOn());

    // A destroyed member leaves the group.
    Object::Destroy(z->gameObject());
    Step();
    // The members left keep the order in which they joined.
    EXPECT_EQ(group->toggles(), (std::vector<Toggle*>{x, y}));
}

// Both toggles are on before either has a group. x joins an empty group and stays on; y then joins
// while on and wins, so the newcomer is kept and the earlier member goes off.
TEST_F(ToggleTest, JoiningAGroupWhileOnTurnsTheOthersOff) {
    auto* group = canvas->gameObject()->AddComponent<ToggleGroup>();
    Toggle* x = Make("x", 100, &log);
    Toggle* y = Make("y", 200, &log);
    x->SetIsOnWithoutNotify(true);
    y->SetIsOnWithoutNotify(true);
    x->SetGroup(group);
    y->SetGroup(group);
    EXPECT_FALSE(x->isOn());
    EXPECT_TRUE(y->isOn());
}

// Counts the frames in which a component's Update sees Return go down.
class ReturnWatcher : public Component {
public:
    int seen = 0;
    // The bool adds 1 in a frame that sees the press and 0 otherwise.
    void Update() override { seen += Input::GetKeyDown(KeyCode::Return); }
};

class InputFieldTest : public UiFixture {
protected:
    // Each of the three events has its own log, which lets a test tell an edit that merely ended
    // from one that was submitted. The watcher stands for other code that reads Return in the same
    // frames as the field.
    void SetUp() override {
        field = UiBuild::InputField(canvas, "mail", UiAnchors::BottomLeft(), {100, 100}, {400, 60}, "your mail");
        field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.AddListener([this](const std::string& s) { ends.push_back(s); });
        field->onSubmit.AddListener([this](const std::string& s) { submits.push_back(s); });
        watcher = GameObject::Create("watcher")->AddComponent<ReturnWatcher>();
        Step();
    }
    // The whole string arrives in one frame and gives at most one change notification, so "ab\tc"
    // is logged once as "abc".
    void Type(const char* text) {
        in.QueueText(text);
        Step();
    }
    // Press and release are queued for the same frame, and the press must still be seen in it.
    void Key(KeyCode k) {
        in.QueueKeyDown(k);
        in.QueueKeyUp(k);
        Step();
    }
    InputField* field = nullptr;
    ReturnWatcher* watcher = nullptr;
    Strings changes, ends, submits;
};

TEST_F(InputFieldTest, TypesWhileFocusedAndEndsOnReturn) {
    EXPECT_TRUE(field->placeholder->enabled());
    // Text typed without focus is dropped, not kept for later: it does not turn up once the field
    // is tapped.
    Type("ignored");
    EXPECT_EQ(field->text(), "");

    TapAndStep(*field);
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(es.currentSelectedGameObject(), field->gameObject());
    Type("ab\tc");  // control characters are left out
    // The two escaped bytes are one character in UTF-8, which is what makes the Backspace below a
    // real check.
    Type("d\xC3\xA9");
    EXPECT_EQ(field->text(), "abcd\xC3\xA9");
    EXPECT_EQ(field->textComponent->text, "abcd\xC3\xA9");
    EXPECT_FALSE(field->placeholder->enabled());
    Key(KeyCode::Backspace);  // a whole character, not a byte
    EXPECT_EQ(field->text(), "abcd");
    EXPECT_EQ(changes, (Strings{"abc", "abcd\xC3\xA9", "abcd"}));

    Key(KeyCode::Return);
    EXPECT_FALSE(field->isFocused());
    // Return both ends and submits the edit, each once and with the final text.
    EXPECT_EQ(ends, (Strings{"abcd"}));
    EXPECT_EQ(submits, (Strings{"abcd"}));
    EXPECT_EQ(watcher->seen, 0) << "the field took the press of Return";
    Type("x");
    EXPECT_EQ(field->text(), "abcd");
    Key(KeyCode::Return);  // not focused: the press is anybody's
    EXPECT_EQ(submits.size(), 1u);
    EXPECT_EQ(watcher->seen, 1);
}

TEST_F(InputFieldTest, APressElsewhereEndsTheEdit) {
    TapAndStep(*field);
    Type("hi");
    // A point well away from the field, with no widget under it, so the selection ends up null
    // instead of moving elsewhere.
    UiInput::Tap(in, {1000, 600});
    Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (Strings{"hi"}));
    EXPECT_TRUE(submits.empty()) << "only Return submits";
    EXPECT_EQ(es.currentSelectedGameObject(), nullptr);
}

TEST_F(InputFieldTest, CharacterLimitAndSettingText) {
    field->characterLimit = 3;
    TapAndStep(*field);
    // The limit counts characters, not bytes: of these four the first three are kept, and they
    // take five bytes.
    Type("\xC3\xA9t\xC3\xA9s");
    EXPECT_EQ(field->text(), "\xC3\xA9t\xC3\xA9");

    changes.clear();
    // The limit also applies to text set by code, so "wxyz" is cut to "wxy".
    field->SetTextWithoutNotify("wxyz");
    EXPECT_EQ(field->text(), "wxy");
    EXPECT_EQ(field->textComponent->text, "wxy");
    field->SetText("wxy");  // unchanged: no notification
    field->SetText("");
    EXPECT_EQ(changes, (Strings{""}));
    EXPECT_TRUE(field->placeholder->enabled());

    // The field still had focus from the earlier tap, so the last check covers both losing it and
    // not getting it back.
    field->interactable = false;
    Key(KeyCode::Return);
    TapAndStep(*field);
    EXPECT_FALSE(field->isFocused());
}

struct FillCase {
    FillMethod method;
    float amount;
    Rect filled;
};
class ImageFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(ImageFill, FilledRectFromLeftOrBottom) {
    // Created before the image so that a runtime exists while the object is made and used.
    Runtime rt;
    auto* image = GameObject::Create("bar")->AddComponent<Image>();
    image->fillMethod = GetParam().method;
    image->fillAmount = GetParam().amount;
    EXPECT_EQ(image->FilledRect({10, 20, 200, 40}), GetParam().filled);
}

// The amount is held between 0 and 1: 1.5 fills the whole rect and -1 leaves a height of 0 with
// the corner unmoved. A quarter of 200 is 50 and a quarter of 40 is 10; with None the amount has
// no effect.
INSTANTIATE_TEST_SUITE_P(Fills, ImageFill,
                         ::testing::Values(FillCase{FillMethod::None, 0.25f, {10, 20, 200, 40}},
                                           FillCase{FillMethod::Horizontal, 0.25f, {10, 20, 50, 40}},
                                           FillCase{FillMethod::Vertical, 0.25f, {10, 20, 200, 10}},
                                           FillCase{FillMethod::Horizontal, 1.5f, {10, 20, 200, 40}},
                                           FillCase{FillMethod::Vertical, -1, {10, 20, 200, 0}}));

TEST_F(UiFixture, DrawListFollowsCanvasAndHierarchyOrder) {
    Canvas* top = UiBuild::Canvas("Top", {1280, 720}, 0.5f, 5);
    // Made before the panel on the other canvas, yet expected last in the list: canvases are
    // ordered first, and their contents within them.
    Image* overlay = UiBuild::Panel(top, "overlay", UiAnchors::Stretch(), {}, {});
    Image* panel = UiBuild::Panel(canvas, "panel", UiAnchors::Center(), {}, {300, 300});
    Text* title = UiBuild::Label(panel, "title", UiAnchors::Top(), {}, {300, 40}, "Stable");
    Button* buy = UiBuild::Button(panel, "buy", UiAnchors::Bottom(), {}, {100, 40}, "Buy");
    Image* hidden = UiBuild::Panel(panel, "hidden", UiAnchors::Center(), {}, {10, 10});
    hidden->gameObject()->SetActive(false);
    Image* behind = UiBuild::Panel(canvas, "after", UiAnchors::Center(), {}, {10, 10});

    std::vector<const Graphic*> list;
    UiDraw::CollectGraphics(list);
    const Text* buyLabel = buy->GetComponentInChildren<Text>();
    // A parent comes before its children and siblings follow in the order they were added, so the
    // whole subtree of panel precedes the next image on the canvas. The button's own graphic comes
    // before its label, and the inactive image is left out.
    EXPECT_EQ(list, (std::vector<const Graphic*>{panel, title, buy->targetGraphic(), buyLabel, behind, overlay}));
    EXPECT_EQ(buyLabel->text, "Buy");
}

}  // namespace

namespace {
// A dialog's own behaviour, which a button outside it calls.
class Dialog : public Component {
public:
    int* closes = nullptr;  // outside the dialog, so it can be read once the dialog is gone
    std::vector<int> answers;
    void Close() { ++*closes; }
    void Answer(int n) { answers.push_back(n); }
};
}  // namespace

// A button wired to a dialog that has since been closed and destroyed: the click does nothing and
// touches no freed memory; while it lives, the call reaches it with the bound arguments.
TEST_F(UiFixture, WeakCallIsHarmlessOnceItsTargetIsDestroyed) {
    Image* panel = UiBuild::Panel(canvas, "Dialog", UiAnchors::Center(), {0, 0}, {400, 300});
    auto* dialog = panel->gameObject()->AddComponent<Dialog>();
    int closes = 0;
    dialog->closes = &closes;
    // Parented to the canvas and not to the dialog, so the button and its listeners outlive the
    // dialog.
    Button* close = UiBuild::Button(canvas, "Close", UiAnchors::BottomLeft(), {100, 100}, {100, 50});
    // The three calls run in this order, and 7 and false are bound now, since onClick passes no
    // arguments. Hiding the panel comes last and does not destroy it, so the dialog can still be
    // read after the click.
    close->onClick.AddListener(WeakCall(dialog, &Dialog::Close));
    close->onClick.AddListener(WeakCall(dialog, &Dialog::Answer, 7));
    close->onClick.AddListener(WeakCall(panel->gameObject(), &GameObject::SetActive, false));
    Step();
    TapAndStep(*close);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(dialog->answers, std::vector<int>{7});
    EXPECT_FALSE(panel->gameObject()->activeSelf());

    // From here on dialog and panel must not be dereferenced; only closes, a local of the test, is
    // still read.
    Object::Destroy(panel->gameObject());
    Step();
    // The listeners are still bound to the button, so both this direct call and the tap below
    // reach them with their target gone.
    close->onClick.Invoke();  // under the sanitizers a dangling call would be a use after free
    TapAndStep(*close);
    EXPECT_EQ(closes, 1);
}
