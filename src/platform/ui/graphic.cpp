/*
 * Keeps the lists of enabled graphics, canvases and sprite renderers, and defines the order in
 * which graphics are drawn. Components join their list in OnEnable and leave it in OnDisable or,
 * at the latest, in their destructor. DrawsAfter answers for two graphics of one canvas what
 * CollectGraphics produces by walking the tree, so picking and drawing agree only while both keep
 * the same order: parent before child, then siblings and components by index.
 */
#include <algorithm>

#include "platform/ui/ui_internal.h"
#include "platform/ui_canvas.h"
#include "platform/ui_draw.h"
#include "platform/ui_graphic.h"
#include "platform/ui_image.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_selectable.h"
#include "platform/ui_sprite_renderer.h"

namespace ui_internal {
// A local static is built on first use, so the list exists however early a component registers.
// The two below work the same way.
std::vector<Graphic*>& Graphics() {
    static std::vector<Graphic*> v;
    return v;
}
std::vector<Canvas*>& Canvases() {
    static std::vector<Canvas*> v;
    return v;
}
std::vector<SpriteRenderer*>& Sprites() {
    static std::vector<SpriteRenderer*> v;
    return v;
}

namespace {
int Depth(const Transform* t) {
    int d = 0;
    for (; t->parent(); t = t->parent()) ++d;
    return d;
}
// The transform must have a parent; DrawsAfter checks that first.
int SiblingIndex(const Transform* t) {
    const auto& sib = t->parent()->children();
    return static_cast<int>(std::find(sib.begin(), sib.end(), t) - sib.begin());
}
int ComponentIndex(const Component& c) {
    const auto& list = c.gameObject()->components();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &c) return static_cast<int>(i);
    return -1;
}
}  // namespace

// The higher sortingOrder is later. Equal orders fall back on the instance id, so two canvases
// never tie and the order does not flicker.
bool CanvasAfter(const Canvas& a, const Canvas& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.instanceId() > b.instanceId();
}

bool DrawsAfter(const Graphic& a, const Canvas& ca, const Graphic& b, const Canvas& cb) {
    if (&ca != &cb) return CanvasAfter(ca, cb);
    if (a.gameObject() == b.gameObject()) return ComponentIndex(a) > ComponentIndex(b);
    // Depth first order: lift both to a common parent and compare the siblings there.
    const Transform* ta = &a.transform();
    const Transform* tb = &b.transform();
    // With a three levels down in root/P/Q and b directly at root/R, a is lifted to Q and then P;
    // P and R share a parent, so their sibling positions decide.
    int da = Depth(ta), db = Depth(tb);
    for (; da > db; --da) {
        ta = ta->parent();
        if (ta == tb) return true;  // b is an ancestor of a: a draws over it
    }
    for (; db > da; --db) {
        tb = tb->parent();
        if (tb == ta) return false;
    }
    // Both are at the same depth here, so they reach a common parent or run out of parents
    // together, and the loop ends.
    while (ta->parent() != tb->parent()) {
        ta = ta->parent();
        tb = tb->parent();
    }
    // Separate trees have no sibling list to compare, so the ids of the graphics' own objects
    // decide.
    if (!ta->parent()) return a.gameObject()->instanceId() > b.gameObject()->instanceId();
    return SiblingIndex(ta) > SiblingIndex(tb);
}
}  // namespace ui_internal

// ---- Graphic ------------------------------------------------------------------------------------

RectTransform* Graphic::rectTransform() const {
    // Looked up again for as long as nothing is found, so a RectTransform added later is picked
    // up.
    if (!rect_) rect_ = GetComponent<RectTransform>();
    return rect_.get();
}

Canvas* Graphic::canvas() const {
    const RectTransform* r = rectTransform();
    return r ? r->canvas() : nullptr;
}

Color Graphic::drawColor() const {
    const Selectable* s = tintSource_.get();
    return s ? color * s->currentTint() : color;
}

void Graphic::OnEnable() {
    RectTransform* r = rectTransform();
    // The rect may be enabled before or after the graphic. This handles the first case,
    // RectTransform::OnEnable the second.
    liveRect_ = r && r->isActiveAndEnabled() ? r : nullptr;
    ui_internal::Graphics().push_back(this);
}
void Graphic::OnDisable() {
    ui_internal::Erase(ui_internal::Graphics(), this);
    liveRect_ = nullptr;
}
// Keeps a dangling pointer out of the list should OnDisable not have run.
Graphic::~Graphic() { ui_internal::Erase(ui_internal::Graphics(), this); }

// ---- Image --------------------------------------------------------------------------------------

float Image::fill() const { return Mathf::Clamp01(fillAmount); }

// Only the size shrinks, so the fill grows from the rect's minimum edge: 200 wide at a fillAmount
// of 0.25 becomes 50, and 1.5 is clamped to the full 200.
Rect Image::FilledRect(Rect full) const {
    switch (fillMethod) {
        case FillMethod::Horizontal: full.width *= fill(); break;
        case FillMethod::Vertical: full.height *= fill(); break;
        case FillMethod::None: break;
    }
    return full;
}

// ---- SpriteRenderer -----------------------------------------------------------------------------

void SpriteRenderer::OnEnable() { ui_internal::Sprites().push_back(this); }
void SpriteRenderer::OnDisable() { ui_internal::Erase(ui_internal::Sprites(), this); }
SpriteRenderer::~SpriteRenderer() { ui_internal::Erase(ui_internal::Sprites(), this); }

// ---- the draw list ------------------------------------------------------------------------------

namespace {
void CollectUnder(const GameObject& go, std::vector<const Graphic*>& out) {
    // An inactive object ends the walk here, and its whole subtree is left out.
    if (!go.activeInHierarchy() || go.destroyed()) return;
    for (const auto& c : go.components())
        if (const auto* g = dynamic_cast<const Graphic*>(c.get());
            g && g->isActiveAndEnabled() && !g->destroyed() && g->rectTransform())
            out.push_back(g);
    // Children come after the object's own graphics, which puts them on top of it.
    for (const Transform* child : go.transform().children()) CollectUnder(*child->gameObject(), out);
}
}  // namespace

void UiDraw::CollectGraphics(std::vector<const Graphic*>& out) {
    out.clear();
    std::vector<const Canvas*> roots;
    // The walk from a root also passes through nested canvases; starting from those too would list
    // their graphics twice.
    for (const Canvas* c : ui_internal::Canvases())
        if (c->isActiveAndEnabled() && !c->destroyed() && c->isRootCanvas()) roots.push_back(c);
    // The arguments are swapped to sort ascending: sortingOrder 0 comes before 5 and so is drawn
    // beneath it.
    std::sort(roots.begin(), roots.end(),
              [](const Canvas* a, const Canvas* b) { return ui_internal::CanvasAfter(*b, *a); });
    for (const Canvas* c : roots) CollectUnder(*c->gameObject(), out);
}

// The sprites come in the order they were enabled, not by depth.
void UiDraw::CollectSprites(std::vector<const SpriteRenderer*>& out) {
    out.clear();
    for (const SpriteRenderer* s : ui_internal::Sprites())
        if (!s->destroyed()) out.push_back(s);
}
