#pragma once
// Shared by the UI sources: the registries of live widgets, layout passes and the draw order.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/ui_canvas.h"
#include "platform/ui_graphic.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_sprite_renderer.h"

namespace ui_internal {

// Active and enabled members, in the order they became so.
std::vector<Graphic*>& Graphics();
std::vector<Canvas*>& Canvases();
std::vector<SpriteRenderer*>& Sprites();

template <class T>
void Erase(std::vector<T*>& v, T* p) {
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

// Whether the object or one of its ancestors is to be destroyed at the end of the frame.
inline bool BeingDestroyed(const GameObject& go) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (t->gameObject()->destroyed()) return true;
    return false;
}

// A fresh layout pass: memoised layouts of older passes are recomputed on their next use.
uint64_t NextPass();

// Whether `a` draws after (on top of) `b`; both lie under enabled root canvases `ca` and `cb`.
bool DrawsAfter(const Graphic& a, const Canvas& ca, const Graphic& b, const Canvas& cb);
// Canvas order alone: sortingOrder, then creation.
bool CanvasAfter(const Canvas& a, const Canvas& b);

}  // namespace ui_internal

struct UiLayout {
    using Layout = RectTransform::Layout;
    static const Layout& Of(const RectTransform& r, uint64_t pass) { return r.LayoutFor(pass); }
    static Rect ScreenRect(const RectTransform& r, const Layout& l) {
        const Vector2 lower = l.pivotInCanvas - Vector2{r.pivot_.x * l.size.x, r.pivot_.y * l.size.y};
        return {lower * l.scale, l.size * l.scale};
    }
};
