#pragma once
// The layout rectangle of a UI object.
//
// Coordinates. Screen positions are pixels, origin bottom-left, y up (as in input.h). A Canvas
// lays its tree out in reference units and scales it to the screen by scaleFactor(). RectTransform
// values follow the usual engine meaning: anchors are fractions of the parent's rect, the pivot a
// fraction of the own rect, anchoredPosition the pivot's offset from the anchor reference point,
// sizeDelta the size beyond the anchors' span. The Transform of a UI object plays no part in the
// layout.
#include <cstdint>

#include "platform/math.h"
#include "platform/objects.h"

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
