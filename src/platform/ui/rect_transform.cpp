/*
 * Works out where each RectTransform lies and how far its canvas is scaled, and turns screen
 * points into a rect's own coordinates. LayoutFor first asks the parent for its layout, up to the
 * rect that takes its size from a Canvas, and keeps the result under a pass number. Calls with the
 * same number reuse it, so a caller needs a new one from NextPass whenever the tree or the screen
 * may have changed.
 */
#include <algorithm>
#include <cmath>

#include "platform/device.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui_canvas.h"
#include "platform/ui_graphic.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_rect_transform_utility.h"

namespace {
uint64_t g_pass = 0;

Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

uint64_t ui_internal::NextPass() { return ++g_pass; }

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    // A parent object without a RectTransform is looked at again each time: one may be added later.
    if (!parentLooked_ || p != parentSeen_ || !parentRect_) {
        parentSeen_ = p;
        parentLooked_ = true;
        parentRect_ = p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
    }
    return parentRect_.get();
}

const RectTransform::Layout& RectTransform::LayoutFor(uint64_t pass) const {
    // The reference returned is to the rect's own cache, and a later pass overwrites it.
    if (layoutPass_ == pass) return layout_;
    layoutPass_ = pass;
    Layout l;
    if (const RectTransform* parent = parentRect()) {
        const Layout& pl = parent->LayoutFor(pass);
        // Positions are measured from the parent's pivot. Take a parent of 200 x 100 with a
        // central pivot, and a child with anchors (0, 0) and (1, 0), sizeDelta (-20, 30), a
        // central pivot and anchoredPosition (0, 15). The span is (200, 0), so the size is (180,
        // 30) and the pivot lies at (0, -35) from the parent's: a strip resting on the lower edge.
        const Vector2 parentMin = -Mul(parent->pivot_, pl.size);
        const Vector2 aMin = parentMin + Mul(pl.size, anchorMin_);
        const Vector2 aMax = parentMin + Mul(pl.size, anchorMax_);
        const Vector2 span = aMax - aMin;
        l.size = span + sizeDelta_;
        l.pivotInCanvas = pl.pivotInCanvas + aMin + Mul(span, pivot_) + anchoredPosition_;
        l.scale = pl.scale;
        l.canvas = pl.canvas;
    } else {
        // Reached only without a parent rect, so a canvas nested under another rect takes that
        // rect's canvas and scale.
        if (!ownCanvas_) ownCanvas_ = GetComponent<Canvas>();
        if (Canvas* c = ownCanvas_.get()) {
            l.size = c->canvasSize();
            l.pivotInCanvas = Mul(l.size, pivot_);
            l.scale = c->scaleFactor();
            l.canvas = c;
        } else {
            // Outside any canvas: laid out against a zero-size parent at the screen origin, unscaled.
            l.size = sizeDelta_;
            l.pivotInCanvas = anchoredPosition_;
            l.scale = 1;
        }
    }
    layout_ = l;
    return layout_;
}

// Relative to the pivot: 200 x 100 with a central pivot starts at (-100, -50).
Rect RectTransform::rect() const {
    const Layout& l = LayoutFor(ui_internal::NextPass());
    return {-Mul(pivot_, l.size), l.size};
}

Rect RectTransform::screenRect() const { return UiLayout::ScreenRect(*this, LayoutFor(ui_internal::NextPass())); }

Canvas* RectTransform::canvas() const { return LayoutFor(ui_internal::NextPass()).canvas; }

// Components come and go on their own: tell the graphics beside this rect whether it is there.
void RectTransform::OnEnable() {
    for (const auto& c : gameObject()->components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled() && g->rectTransform() == this)
            g->liveRect_ = this;
}
void RectTransform::OnDisable() {
    for (const auto& c : gameObject()->components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->liveRect_ == this) g->liveRect_ = nullptr;
}

// ---- Canvas -------------------------------------------------------------------------------------

float Canvas::scaleFactor() const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Zero stands for no usable scale; raycasts and point conversion refuse it.
    if (!(w > 0 && h > 0 && referenceResolution.x > 0 && referenceResolution.y > 0)) return 0;
    const float logW = std::log2(w / referenceResolution.x);
    const float logH = std::log2(h / referenceResolution.y);
    // Blending the logarithms treats doubling and halving as equal: ratios of 2 and 0.5 at a match
    // of 0.5 give 1, where a plain mean would give 1.25.
    const float s = std::max(std::exp2(Mathf::Lerp(logW, logH, Mathf::Clamp01(matchWidthOrHeight))), minScaleFactor);
    return std::isfinite(s) ? s : 0;
}

// The screen in canvas units: 1920 x 1080 at a scale of 2 is 960 x 540. The early return avoids
// dividing by zero.
Vector2 Canvas::canvasSize() const {
    const float s = scaleFactor();
    if (s <= 0) return {};
    return Vector2{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())} / s;
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::OnEnable() { ui_internal::Canvases().push_back(this); }
void Canvas::OnDisable() { ui_internal::Erase(ui_internal::Canvases(), this); }
Canvas::~Canvas() { ui_internal::Erase(ui_internal::Canvases(), this); }

// ---- conversion ---------------------------------------------------------------------------------

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              Vector2& localOut) {
    // On every failure localOut is left as it was.
    if (rect.destroyed() || ui_internal::BeingDestroyed(*rect.gameObject()) || !Finite(screenPoint)) return false;
    const RectTransform::Layout& l = rect.LayoutFor(ui_internal::NextPass());
    if (!l.canvas || !(l.scale > 0) || !std::isfinite(l.scale) || !Finite(l.pivotInCanvas)) return false;
    // Screen (300, 200) at a scale of 2 is (150, 100) in the canvas; with the pivot at (100, 80)
    // the local point is (50, 20).
    localOut = screenPoint / l.scale - l.pivotInCanvas;
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, local)) return false;
    return rect.rect().Contains(local);
}
