/*
 * Turns the frame's pointer events into calls on UI objects. OnInput hands each event to Down,
 * Move or Up, which share one PointerState per pointer id. Down raycasts for the topmost graphic,
 * searches upward from it for the object that takes each kind of handler, and stores those
 * objects; Move and Up call the stored ones, wherever the pointer has gone since, though Up
 * raycasts again to settle the click. One object at a time is selected, by a press or through
 * SetSelectedGameObject, and it gets an update once the pointer events are done.
 */
#include <cstdint>
#include <typeinfo>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui_canvas.h"
#include "platform/ui_event_system.h"
#include "platform/ui_graphic.h"
#include "platform/ui_input.h"
#include "platform/ui_pointer_events.h"
#include "platform/ui_rect_transform.h"

namespace {
// The system made last; each constructor puts itself here and remembers the one it displaced.
EventSystem* g_eventSystem = nullptr;

// Active, and neither it nor an ancestor on its way out at the end of the frame.
bool Live(const GameObject* go) { return go && go->activeInHierarchy() && !ui_internal::BeingDestroyed(*go); }

// Which handler interfaces a component implements is a property of its concrete type: work it out
// once per type, so that walking the tree on every event costs no failed casts.
template <class H>
constexpr uint8_t kBit = 0;
// One bit per kind, so a byte holds any mix: a type taking press and click gets 1 | 8 = 9. A kind
// left at the general 0 would match no component, so a new interface needs a bit here and a cast
// in HandlerBits.
template <> constexpr uint8_t kBit<IPointerDownHandler> = 1;
template <> constexpr uint8_t kBit<IDragHandler> = 2;
template <> constexpr uint8_t kBit<IPointerUpHandler> = 4;
template <> constexpr uint8_t kBit<IPointerClickHandler> = 8;
template <> constexpr uint8_t kBit<ISelectHandler> = 16;
template <> constexpr uint8_t kBit<IDeselectHandler> = 32;
template <> constexpr uint8_t kBit<IUpdateSelectedHandler> = 64;

uint8_t HandlerBits(Component* c) {
    constexpr int kTypes = 64;
    static const std::type_info* types[kTypes];
    static uint8_t bits[kTypes];
    static int known = 0;
    // Dereferenced, so typeid names the concrete type and not Component.
    const std::type_info* t = &typeid(*c);
    for (int i = 0; i < known; ++i)
        if (types[i] == t) return bits[i];
    const uint8_t b = (dynamic_cast<IPointerDownHandler*>(c) ? kBit<IPointerDownHandler> : 0) |
                      (dynamic_cast<IDragHandler*>(c) ? kBit<IDragHandler> : 0) |
                      (dynamic_cast<IPointerUpHandler*>(c) ? kBit<IPointerUpHandler> : 0) |
                      (dynamic_cast<IPointerClickHandler*>(c) ? kBit<IPointerClickHandler> : 0) |
                      (dynamic_cast<ISelectHandler*>(c) ? kBit<ISelectHandler> : 0) |
                      (dynamic_cast<IDeselectHandler*>(c) ? kBit<IDeselectHandler> : 0) |
                      (dynamic_cast<IUpdateSelectedHandler*>(c) ? kBit<IUpdateSelectedHandler> : 0);
    if (known < kTypes) {  // beyond that, types are simply worked out each time
        types[known] = t;
        bits[known] = b;
        ++known;
    }
    return b;
}

template <class H>
bool HasHandler(const GameObject& go) {
    // The type's bits never change, but being enabled or destroyed does, so those two are asked
    // again on each search.
    for (const auto& c : go.components())
        if ((HandlerBits(c.get()) & kBit<H>) && c->isActiveAndEnabled() && !c->destroyed()) return true;
    return false;
}

// The first object from `from` up through its parents with a handler of the kind.
template <class H>
GameObject* FindHandler(GameObject* from) {
    // The search begins at the object itself, so a label without a handler inside a button leads
    // to the button. A null start gives null.
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent())
        if (HasHandler<H>(*t->gameObject())) return t->gameObject();
    return nullptr;
}

// Calls every handler of the kind on the object; components added meanwhile wait for the next event.
template <class H, class F>
void Execute(GameObject* go, F&& call) {
    if (!Live(go)) return;
    // The first bound keeps out components added by a handler, the second covers a list that a
    // handler has shortened. The component is fetched by index each time round, because growth of
    // the list may move its storage.
    const size_t n = go->components().size();
    for (size_t i = 0; i < n && i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (!(HandlerBits(c) & kBit<H>) || !c->isActiveAndEnabled() || c->destroyed()) continue;
        // The bit was set by this same cast on the same type, so the result is not null.
        call(*dynamic_cast<H*>(c));
    }
}
}  // namespace

// Systems nest: they are to be destroyed in the reverse order of their making, so that previous_
// is still alive when it becomes current again.
EventSystem::EventSystem(InputSystem* input) : input_(input), previous_(g_eventSystem) { g_eventSystem = this; }
EventSystem::~EventSystem() {
    if (g_eventSystem == this) g_eventSystem = previous_;
}
EventSystem* EventSystem::current() { return g_eventSystem; }

// Any id is allowed here; one outside the array counts as not pressed.
bool EventSystem::IsPointerPressed(int pointerId) const {
    return pointerId >= 0 && pointerId < kMaxPointers && pointers_[pointerId].pressed;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    GameObject* old = selected_.get();
    if (old == object) return;
    // Set before the handlers run, so OnDeselect already sees the new selection. If it selects
    // something else in turn, the test below fails and the overtaken object gets no OnSelect. Null
    // clears the selection.
    selected_ = object;
    Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (selected_ == object) Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

Graphic* EventSystem::RaycastTop(Vector2 screenPoint) const { return Raycast(screenPoint, ui_internal::NextPass()); }

bool EventSystem::CanClick(const Component& widget) const {
    GameObject* go = widget.gameObject();
    if (!Live(go) || !widget.isActiveAndEnabled()) return false;
    // Asks what a real click at the widget's centre would reach. A graphic of another object on
    // top makes this false, but a child's graphic does not, as long as the search upward from it
    // ends at the widget's own object.
    Graphic* hit = RaycastTop(UiTest::ScreenCenterOf(widget));
    return FindHandler<IPointerClickHandler>(hit ? hit->gameObject() : nullptr) == go;
}

// True when a press follows a click closely in time and place but would land on a different
// object. Say a click on A hides it and the second tap of a double tap comes down on B behind it:
// B is not A and both limits hold, so Down drops the press. A second press on A itself passes.
bool EventSystem::SecondPressOnAnother(const PointerEvent& e, const GameObject* pressTarget) const {
    const LastClick& last = lastClicks_[e.pointerId];
    if (!last.target || !pressTarget || pressTarget == last.target.get()) return false;
    return Time::unscaledTime() - last.releasedAt <= kDoubleClickSeconds &&
           Vector2::Distance(e.position, last.position) <= kDoubleClickPixels;
}

Graphic* EventSystem::Raycast(Vector2 screenPoint, uint64_t pass) const {
    Graphic* best = nullptr;
    const Canvas* bestCanvas = nullptr;
    // Cheap tests for every graphic; those that cost a walk up the tree only for the few under the point.
    for (Graphic* g : ui_internal::Graphics()) {  // all active and enabled
        // Null while the object has no enabled RectTransform, which spares a component lookup
        // here.
        const RectTransform* r = g->liveRect_;
        if (!g->raycastTarget || !r) continue;
        // All graphics of one raycast share the pass number, so a common ancestor is laid out
        // once.
        const auto& layout = UiLayout::Of(*r, pass);
        const Canvas* c = layout.canvas;
        // Written as !(scale > 0) so that NaN is turned away along with zero.
        if (!c || !(layout.scale > 0) || !UiLayout::ScreenRect(*r, layout).Contains(screenPoint)) continue;
        if (!c->isActiveAndEnabled() || g->destroyed() || ui_internal::BeingDestroyed(*g->gameObject())) continue;
        // Keeps whichever is drawn later, so the winner is the graphic seen on top, whatever the
        // order of the list.
        if (!best || ui_internal::DrawsAfter(*g, *c, *best, *bestCanvas)) {
            best = g;
            bestCanvas = c;
        }
    }
    return best;
}

void EventSystem::OnInput() {
    InputSystem* in = input_ ? input_ : InputSystem::current();
    if (!in) return;
    for (const PointerEvent& e : in->pointerEvents()) {
        // The id indexes pointers_ and lastClicks_ directly, so this check protects Down, Move and
        // Up.
        if (e.pointerId < 0 || e.pointerId >= kMaxPointers) continue;
        switch (e.phase) {
            case PointerPhase::Down: Down(e); break;
            case PointerPhase::Move: Move(e); break;
            case PointerPhase::Up: Up(e, true); break;
        }
    }
    // Runs after the events, so an object selected by a press in this call gets its update at
    // once.
    Execute<IUpdateSelectedHandler>(selected_.get(), [in](IUpdateSelectedHandler& h) { h.OnUpdateSelected(*in); });
}

void EventSystem::Down(const PointerEvent& e) {
    PointerState& s = pointers_[e.pointerId];
    // The old press is ended at its last known position: its up handlers still run, but it cannot
    // become a click.
    if (s.pressed) Up(PointerEvent{PointerPhase::Up, e.pointerId, s.lastPosition}, false);  // a lost release

    Graphic* hit = Raycast(e.position, ui_internal::NextPass());
    GameObject* hitObject = hit ? hit->gameObject() : nullptr;
    s.pressed = true;
    s.pressPosition = s.lastPosition = e.position;
    GameObject* down = FindHandler<IPointerDownHandler>(hitObject);
    GameObject* click = FindHandler<IPointerClickHandler>(hitObject);
    // Clearing hitObject as well leaves the up and drag searches empty. The pointer still counts
    // as pressed, only with no targets.
    if (SecondPressOnAnother(e, down ? down : click)) hitObject = down = click = nullptr;
    s.down = down;
    s.click = click;
    s.up = FindHandler<IPointerUpHandler>(hitObject);
    s.drag = FindHandler<IDragHandler>(hitObject);
    s.press = down ? down : click;

    // A press that finds neither a down nor a click handler selects null, which is how pressing
    // empty space deselects. Deselect and select handlers run before OnPointerDown.
    SetSelectedGameObject(s.press.get());
    const PointerEventData data{e.position, e.position, e.pointerId, s.press.get(), {}};
    Execute<IPointerDownHandler>(s.down.get(), [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::Move(const PointerEvent& e) {
    PointerState& s = pointers_[e.pointerId];
    if (!s.pressed) return;
    // The delta needs the old lastPosition, so it is built before the update: from (100, 50) to
    // (108, 50) gives (8, 0).
    const PointerEventData data{e.position, s.pressPosition, e.pointerId, s.press.get(), e.position - s.lastPosition};
    s.lastPosition = e.position;
    Execute<IDragHandler>(s.drag.get(), [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::Up(const PointerEvent& e, bool mayClick) {
    PointerState& s = pointers_[e.pointerId];
    if (!s.pressed) return;
    // Take the state first: a handler may press again (a test helper, a nested frame).
    PointerState was = std::move(s);
    // A move leaves plain members such as pressed as they were; this marks the pointer released.
    s = PointerState{};

    // Whether it is a click is decided by what lay under the pointer at the release.
    GameObject* clickAtRelease = nullptr;
    // Looked up before OnPointerUp, so whatever those handlers hide or move cannot change the
    // outcome.
    if (mayClick && was.click) {
        Graphic* hit = Raycast(e.position, ui_internal::NextPass());
        clickAtRelease = FindHandler<IPointerClickHandler>(hit ? hit->gameObject() : nullptr);
    }
    const PointerEventData data{e.position, was.pressPosition, e.pointerId, was.press.get(),
                                e.position - was.lastPosition};
    Execute<IPointerUpHandler>(was.up.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // Press and release need only lead to the same click object: going down on a button's label
    // and up on its background is a click.
    if (clickAtRelease && clickAtRelease == was.click.get()) {
        // Noted before the click handlers run, so a press they bring about is already compared
        // with this click.
        lastClicks_[e.pointerId] = LastClick{clickAtRelease, e.position, Time::unscaledTime()};
        Execute<IPointerClickHandler>(clickAtRelease, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
}
