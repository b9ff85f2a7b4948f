#pragma once
// User-interface widgets and the event system that turns pointer input into presses, drags,
// releases and clicks on them.
//
// Nothing here draws. The window backend draws from this model: every value it needs (screen
// rects, texts, colours, fill amounts, sprite names, font sizes, alignment, visibility and the draw
// order, UiDraw::CollectGraphics) is readable.
//
// Coordinates. Screen positions are pixels, origin bottom-left, y up (as in input.h). A Canvas
// lays its tree out in reference units and scales it to the screen by scaleFactor(). RectTransform
// values follow the usual engine meaning: anchors are fractions of the parent's rect, the pivot a
// fraction of the own rect, anchoredPosition the pivot's offset from the anchor reference point,
// sizeDelta the size beyond the anchors' span. The Transform of a UI object plays no part in the
// layout.
//
// Draw order (later is on top): canvases by sortingOrder, canvases of equal order by creation;
// within a canvas depth first, a parent before its children, earlier siblings before later ones.
// A Canvas below another Canvas is laid out and ordered as a part of the outer one.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"
#include "platform/objects.h"

// ---- events ------------------------------------------------------------------------------------

// Listeners are plain callables, called in the order they were bound. A listener may bind or
// unbind listeners of the event that is calling it: one bound during a call is first called by the
// next Invoke, and RemoveAllListeners during a call stops the listeners that have not run yet.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) {
        if (depth_ > 0)
            pending_.push_back(std::move(listener));
        else
            listeners_.push_back(std::move(listener));
    }
    void RemoveAllListeners() {
        if (depth_ > 0) {
            clearPending_ = true;
            pending_.clear();
        } else {
            listeners_.clear();
        }
    }
    size_t listenerCount() const { return (clearPending_ ? 0 : listeners_.size()) + pending_.size(); }

    void Invoke(Args... args) {
        // Listeners are never moved while one of them runs: changes wait for the outermost call.
        ++depth_;
        struct Done {
            Event* e;
            ~Done() { e->EndInvoke(); }
        } done{this};
        const size_t n = listeners_.size();
        for (size_t i = 0; i < n && !clearPending_; ++i) listeners_[i](args...);
    }

private:
    void EndInvoke() {
        if (--depth_ > 0) return;
        if (clearPending_) listeners_.clear();
        clearPending_ = false;
        for (auto& l : pending_) listeners_.push_back(std::move(l));
        pending_.clear();
    }
    std::vector<Listener> listeners_;
    std::vector<Listener> pending_;
    int depth_ = 0;
    bool clearPending_ = false;
};

// ---- pointer events and handler interfaces -----------------------------------------------------

struct PointerEventData {
    Vector2 position;       // screen pixels, now
    Vector2 pressPosition;  // screen pixels, where the pointer went down
    int pointerId = 0;
    GameObject* pointerPress = nullptr;  // the object that took the press, if any
    Vector2 delta;                       // movement since the previous event of this pointer
};

// A component receives an event when its object is the first one, from the widget under the
// pointer up through its parents, with an active and enabled component implementing the handler;
// every such component of that object receives it.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};
// Every move of a pressed pointer goes to the drag handler found at the press, wherever the pointer is.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& data) = 0;
};
// The release goes to the up handler found at the press, wherever the pointer is released.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};
// After the release, when the click handler under the release point is the one found at the press.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};
// Selection: a press selects the object that took it (or nothing); the selection changes are told
// to the old and the new object.
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
// Once a frame, in the input step after the pointer events, on the selected object. A key it acts
// on it takes (InputSystem::UseKeyDown), so that nothing else acts on the same press.
class IUpdateSelectedHandler {
public:
    virtual ~IUpdateSelectedHandler() = default;
    virtual void OnUpdateSelected(InputSystem& input) = 0;
};

// ---- layout ------------------------------------------------------------------------------------

class Canvas;

// The layout rectangle of a UI object; one per UI object, beside its Transform.
class RectTransform : public Component {
public:
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 v) { anchorMin_ = v; }
    void SetAnchorMax(Vector2 v) { anchorMax_ = v; }
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin_ = min;
        anchorMax_ = max;
    }
    void SetPivot(Vector2 v) { pivot_ = v; }
    void SetAnchoredPosition(Vector2 v) { anchoredPosition_ = v; }
    void SetSizeDelta(Vector2 v) { sizeDelta_ = v; }

    // In reference units, relative to the pivot: x and y are the offsets of the lower-left corner.
    Rect rect() const;
    Vector2 size() const { return rect().size(); }
    // In screen pixels, through the parent rects up to the canvas, times the canvas's scale.
    Rect screenRect() const;
    // The root canvas above (or on) this object; null when the rect is not under a canvas.
    Canvas* canvas() const;
    // The RectTransform of the parent object, if it has one.
    RectTransform* parentRect() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class EventSystem;
    friend class RectTransformUtility;
    friend struct UiLayout;
    struct Layout {
        Vector2 size;
        Vector2 pivotInCanvas;  // reference units from the canvas's lower-left corner
        float scale = 0;        // canvas scale factor; 1 outside a canvas
        Canvas* canvas = nullptr;
    };
    // Memoised per pass: a pass number is handed out for each pointer event and each public query.
    const Layout& LayoutFor(uint64_t pass) const;

    Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{}, sizeDelta_{100, 100};

    mutable Layout layout_;
    mutable uint64_t layoutPass_ = 0;
    mutable Transform* parentSeen_ = nullptr;
    mutable bool parentLooked_ = false;
    mutable Ref<RectTransform> parentRect_;
    mutable Ref<Canvas> ownCanvas_;
};

// A screen-space canvas on the root object of a UI tree. Its RectTransform is driven: it covers
// the screen, and its rect is the screen's size in reference units.
class Canvas : public Component {
public:
    Vector2 referenceResolution{1280, 720};
    // 0 scales with the screen's width, 1 with its height, in between a logarithmic blend.
    float matchWidthOrHeight = 0.5f;
    // The scale never falls below this on a small screen (a phone's 844x390 would give 0.6), so
    // that a 20-unit caption stays 15 px tall and a 64-unit button a 48 px touch target; the canvas
    // then holds fewer reference units than the reference resolution, and what is anchored to its
    // edges moves in with them.
    float minScaleFactor = 0.75f;
    int sortingOrder = 0;

    // Screen pixels per reference unit, for the current Screen::width()/height(), at least
    // minScaleFactor; 0 when the screen or the reference resolution has no area.
    float scaleFactor() const;
    // The screen's size in reference units; zero when scaleFactor() is 0.
    Vector2 canvasSize() const;
    bool isRootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;
};

class RectTransformUtility {
public:
    // Converts a screen point into `rect`'s local coordinates: reference units relative to its
    // pivot, the frame in which rect() gives the corners. Fails, leaving `localOut` untouched,
    // when the rect (or an ancestor) is being destroyed or is not under a canvas, when the canvas's
    // scale factor is 0 (a screen or a reference resolution without area), or when the point or
    // the layout is not finite. Being inactive or of zero size does not stop a rect converting.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, Vector2& localOut);
    // Whether the point lies inside the rect's screen rectangle (false where the conversion fails).
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint);
};

// ---- graphics ----------------------------------------------------------------------------------

class Selectable;

// Anything drawn on a canvas. Takes pointer events when raycastTarget is set and it is active and
// enabled on an enabled canvas; its hit area is its RectTransform's rect (transparency aside).
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    // The colour to draw: color times the tint of the button, toggle or field that targets it.
    Color drawColor() const;

    void OnEnable() override;
    void OnDisable() override;
    ~Graphic() override;

private:
    friend class Selectable;
    friend class RectTransform;
    friend class EventSystem;
    mutable Ref<RectTransform> rect_;
    // The rect on this object while both are active and enabled, kept by their OnEnable and
    // OnDisable, so that hit tests need no handle check.
    RectTransform* liveRect_ = nullptr;
    Ref<Selectable> tintSource_;
};

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 28;  // reference units
    TextAnchor alignment = TextAnchor::UpperLeft;
};

enum class FillMethod { None, Horizontal, Vertical };

class Image : public Graphic {
public:
    std::string sprite;  // picture name; empty draws a plain rectangle of the colour
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;  // 0..1; read through fill(), which clamps

    float fill() const;
    // The part of `full` that is drawn: all of it without a fill method; otherwise the fill()
    // fraction from the left (horizontal) or from the bottom (vertical).
    Rect FilledRect(Rect full) const;
};

// A sprite in the world, drawn by the 3D renderer; its size comes from its Transform's scale.
class SpriteRenderer : public Component {
public:
    std::string sprite;
    Color color = Color::white();
    int sortingOrder = 0;

    void OnEnable() override;
    void OnDisable() override;
    ~SpriteRenderer() override;
};

namespace UiDraw {
// Every active and enabled Graphic of the enabled root canvases, in draw order (replaces `out`).
void CollectGraphics(std::vector<const Graphic*>& out);
// Every active and enabled SpriteRenderer, in the order they were enabled.
void CollectSprites(std::vector<const SpriteRenderer*>& out);
}  // namespace UiDraw

// ---- sprite art --------------------------------------------------------------------------------

// What a picture is drawn with: filled and stroked shapes in screen pixels, origin top-left, y down
// (the painter's frame, unlike the layout's). The window backend provides it; the game's pictures,
// registered in the SpriteLibrary, draw with it. Colours are clamped to 0..1 when drawn.
class SpritePen {
public:
    enum class Corners { All, Top };
    virtual ~SpritePen() = default;
    virtual void RectFilled(Vector2 min, Vector2 max, Color c, float rounding = 0, Corners corners = Corners::All) = 0;
    // Colours at the top-left, top-right, bottom-right and bottom-left corners.
    virtual void RectGradient(Vector2 min, Vector2 max, Color topLeft, Color topRight, Color bottomRight,
                              Color bottomLeft) = 0;
    // Segments 0: as many as the radius needs.
    virtual void CircleFilled(Vector2 centre, float radius, Color c, int segments = 0) = 0;
    virtual void Circle(Vector2 centre, float radius, Color c, float thickness, int segments = 0) = 0;
    virtual void Line(Vector2 a, Vector2 b, Color c, float thickness) = 0;
    virtual void TriangleFilled(Vector2 a, Vector2 b, Vector2 c, Color color) = 0;
    virtual void ConvexPolyFilled(const Vector2* points, int count, Color c) = 0;
    virtual void Polyline(const Vector2* points, int count, Color c, float thickness) = 0;
    // From angle `from` to `to` in radians, clockwise on screen from +x.
    virtual void Arc(Vector2 centre, float radius, float from, float to, int segments, Color c, float thickness) = 0;
    virtual void BezierCubic(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Color c, float thickness) = 0;
};

// Where a picture is drawn: its box in screen pixels (y down) and the scale of widget details
// (rims, shadows), which follows the screen size as the canvas does.
struct SpriteBox {
    Vector2 min, max;
    float detailScale = 1;

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vector2 centre() const { return (min + max) * 0.5f; }
};

struct SpriteArt {
    // Draws the picture of an Image; empty draws the plain rounded panel of its colour.
    std::function<void(SpritePen&, const SpriteBox&, Color)> paint;
    // World units across a SpriteRenderer of this picture at scale 1.
    float worldSize = 1;
    // Paints every pixel of its box when its tint is opaque: what lies under it is not drawn.
    bool opaque = false;
};

// The pictures Image::sprite and SpriteRenderer::sprite name. The game fills it; the backends draw
// what they find and a plain panel (or a world size of 1) for a name nobody registered.
class SpriteLibrary {
public:
    // Registers the picture of a name, replacing any earlier one.
    static void Register(std::string name, SpriteArt art);
    static const SpriteArt* Find(const std::string& name);
    static std::vector<std::string> Names();
    static void Clear();
};

// ---- interactive widgets -----------------------------------------------------------------------

enum class SelectionState { Normal, Pressed, Disabled };

struct ColorBlock {
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

// Common part of buttons, toggles and input fields: the interactable flag, the pressed state and
// the tint of the target graphic (by default the Image on the same object).
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    ColorBlock colors;

    SelectionState state() const;
    Color currentTint() const;
    Graphic* targetGraphic() const { return target_.get(); }
    void SetTargetGraphic(Graphic* graphic);

    // Derived classes that override these call them.
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

private:
    void ChooseDefaultTarget();
    Ref<Graphic> target_;
    bool targetChosen_ = false;
    bool pressed_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;

    void OnPointerClick(const PointerEventData& data) override;
};

class Toggle;

// At most one toggle of the group is on; with allowSwitchOff false, also at least one once any is.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    Toggle* ActiveToggle() const;  // the first one that is on
    std::vector<Toggle*> toggles() const;
    // Turns every toggle off, even when switching off is not allowed.
    void SetAllTogglesOff(bool sendCallback = true);

private:
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    void TurnOthersOff(Toggle* on, bool sendCallback);
    mutable std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Event<bool> onValueChanged;
    // Shown (enabled) while the toggle is on: the check mark.
    Ref<Graphic> graphic;

    bool isOn() const { return isOn_; }
    // Notifies onValueChanged when the state changes. In a group that does not allow switching off,
    // the only toggle that is on stays on.
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);

    void Awake() override;
    void OnDestroy() override;
    void OnPointerClick(const PointerEventData& data) override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

// A single-line text field. A click focuses it; while focused it takes the text typed each frame
// (InputSystem::inputString(), control characters left out), then Backspace, then Return, which
// ends the edit and submits the text: the field's panel binds its main action to onSubmit (or
// nothing), and the press of Return is taken, so no key shortcut acts on it as well. A press
// anywhere else also ends the edit, without submitting.
class InputField : public Selectable,
                   public IPointerClickHandler,
                   public IDeselectHandler,
                   public IUpdateSelectedHandler {
public:
    Event<const std::string&> onValueChanged;  // once per frame or call that changed the text
    Event<const std::string&> onEndEdit;       // when a focused edit ends
    Event<const std::string&> onSubmit;        // when Return ends a focused edit, after onEndEdit
    int characterLimit = 0;                    // in characters (code points); 0 for none
    Ref<Text> textComponent;                   // shows the text
    Ref<Graphic> placeholder;                  // shown while the text is empty

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void Start() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEventData& data) override;
    void OnDeselect() override;
    void OnUpdateSelected(InputSystem& input) override;

private:
    std::string Limited(std::string s) const;
    void Show();
    std::string text_;
    bool focused_ = false;
};

// Press and release events for objects that act while held (the steering buttons). Releases come
// wherever the pointer is lifted.
class EventTrigger : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    Event<> onPointerDown;
    Event<> onPointerUp;

    void OnPointerDown(const PointerEventData&) override { onPointerDown.Invoke(); }
    void OnPointerUp(const PointerEventData&) override { onPointerUp.Invoke(); }
};

// ---- the event system --------------------------------------------------------------------------

// Register it with the Runtime after the InputSystem, so that it runs after it in the input step.
//
// A double click is one gesture: a press that follows a click within kDoubleClickSeconds (real
// time, from the click's release) and kDoubleClickPixels of it, on another widget than the one
// clicked, goes to nothing. That other widget appeared under the pointer with the first click (a
// Buy button that turns into Ride, a panel that opens over the button pressed), and a player who
// clicked twice meant the first widget, not the one the first click brought.
class EventSystem : public FrameService {
public:
    static constexpr int kMaxPointers = 10;
    static constexpr double kDoubleClickSeconds = 0.3;
    static constexpr float kDoubleClickPixels = 32;

    // Reads `input`, or InputSystem::current() when none is given.
    explicit EventSystem(InputSystem* input = nullptr);
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;
    static EventSystem* current();

    void OnInput() override;

    // The topmost graphic that takes events at a screen point, or null.
    Graphic* RaycastTop(Vector2 screenPoint) const;
    // Whether a click at the centre of the widget (a button, toggle or field) would reach it: it is
    // active and nothing drawn over it there takes the click instead. What a key shortcut may press.
    bool CanClick(const Component& widget) const;
    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* object);
    bool IsPointerPressed(int pointerId = 0) const;

private:
    struct PointerState {
        bool pressed = false;
        Vector2 pressPosition, lastPosition;
        Ref<GameObject> press, down, up, drag, click;
    };
    // The last click of a pointer, for telling the second press of a double click.
    struct LastClick {
        Ref<GameObject> target;
        Vector2 position;
        double releasedAt = 0;  // unscaled seconds
    };
    bool SecondPressOnAnother(const PointerEvent& e, const GameObject* clickTarget) const;
    void Down(const PointerEvent& e);
    void Move(const PointerEvent& e);
    void Up(const PointerEvent& e, bool mayClick);
    Graphic* Raycast(Vector2 screenPoint, uint64_t pass) const;

    InputSystem* input_;
    PointerState pointers_[kMaxPointers];
    LastClick lastClicks_[kMaxPointers];
    Ref<GameObject> selected_;
    EventSystem* previous_ = nullptr;
};

// ---- helpers for tests, the autopilot and scene code -------------------------------------------

namespace UiTest {
Vector2 ScreenCenterOf(const RectTransform& rect);
// Of the RectTransform on the component's object (a zero vector when it has none).
Vector2 ScreenCenterOf(const Component& widget);
}  // namespace UiTest

// Queue pointer events; they take effect in the input step of the next frame.
namespace UiInput {
void Press(InputSystem& input, Vector2 screenPoint, int pointerId = 0);
void DragTo(InputSystem& input, Vector2 screenPoint, int pointerId = 0);
void Release(InputSystem& input, Vector2 screenPoint, int pointerId = 0);
void Tap(InputSystem& input, Vector2 screenPoint, int pointerId = 0);  // press and release
void TapOn(InputSystem& input, const Component& widget, int pointerId = 0);  // at its centre
}  // namespace UiInput

struct UiAnchors {
    Vector2 min{0.5f, 0.5f}, max{0.5f, 0.5f}, pivot{0.5f, 0.5f};

    // Anchored to one point of the parent (fractions), with the pivot at the same fractions.
    static constexpr UiAnchors At(float x, float y) { return {{x, y}, {x, y}, {x, y}}; }
    static constexpr UiAnchors Center() { return At(0.5f, 0.5f); }
    static constexpr UiAnchors TopLeft() { return At(0, 1); }
    static constexpr UiAnchors Top() { return At(0.5f, 1); }
    static constexpr UiAnchors TopRight() { return At(1, 1); }
    static constexpr UiAnchors Left() { return At(0, 0.5f); }
    static constexpr UiAnchors Right() { return At(1, 0.5f); }
    static constexpr UiAnchors BottomLeft() { return At(0, 0); }
    static constexpr UiAnchors Bottom() { return At(0.5f, 0); }
    static constexpr UiAnchors BottomRight() { return At(1, 0); }
    // Covering the parent; pos and size are then offsets of the pivot and of the size.
    static constexpr UiAnchors Stretch() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}}; }
};

// Builders that keep scene files short. `pos` and `size` are the anchoredPosition and sizeDelta.
// The parent is any component on the parent UI object, or the object itself.
namespace UiBuild {
::Canvas* Canvas(std::string name, Vector2 referenceResolution = {1280, 720}, float matchWidthOrHeight = 0.5f,
                 int sortingOrder = 0);
RectTransform* Rect(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size);
RectTransform* Rect(GameObject* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size);
// A plain image.
::Image* Panel(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size,
               Color color = Color::white(), std::string sprite = {});
// A label that lets pointer events through to what lies below it.
::Text* Label(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size,
              std::string text, int fontSize = 28, TextAnchor alignment = TextAnchor::MiddleCenter);
// An image with a button, and a label child covering it when `label` is not empty.
::Button* Button(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size,
                 std::string label = {}, std::string sprite = {});
// A background image with the toggle, a check-mark image child and a label child when given.
::Toggle* Toggle(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size,
                 std::string label = {}, bool isOn = false);
// A background image with the field, a text child and a placeholder child.
::InputField* InputField(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size,
                         std::string placeholder = {});
}  // namespace UiBuild
