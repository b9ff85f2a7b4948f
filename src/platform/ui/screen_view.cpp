/*
 * Describes the screen as a list of items with name, text, colour, rectangle and area. A
 * ScreenFigure names its object and whatever lies beneath it, down to the next shown figure, and
 * is listed while enabled. ScreenView::Take projects the meshes and sprites of each figure through
 * the main camera, merges them into one item per figure and sorts these far to near, then appends
 * UI widgets and labels in drawing order. Whether one item covers another is not tested; only the
 * order hints at it.
 */
#include "platform/screen_view.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/device.h"
#include "platform/render.h"
#include "platform/sprite_library.h"
#include "platform/ui_draw.h"
#include "platform/ui_graphic.h"
#include "platform/ui_image.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_sprite_renderer.h"
#include "platform/ui_text.h"

namespace {
// The figures of the loaded scenes, in the order they were made: few, so a view walks their models
// instead of every mesh of the scenery.
std::vector<const ScreenFigure*>& Figures() {
    static std::vector<const ScreenFigure*> figures;
    return figures;
}

bool Shown(const ScreenFigure& f) { return f.enabled() && f.gameObject()->activeInHierarchy(); }

// The nearest shown figure wins, starting at the object itself. One that is switched off is passed
// over, so its parts go to the next figure above it.
const ScreenFigure* FigureOf(const GameObject* go) {
    for (const Transform* t = &go->transform(); t; t = t->parent())
        if (auto* f = t->gameObject()->GetComponent<ScreenFigure>(); f && Shown(*f)) return f;
    return nullptr;
}

// Corners of a primitive shape's bounds in its own coordinates (render.h gives the sizes).
void ShapeCorners(PrimitiveShape shape, Vector3 (&out)[8]) {
    // Half the height: a capsule is 2 high, other solid shapes 1. Flat shapes have none, so their
    // eight corners coincide in pairs, which does not alter the bounds.
    const float y = shape == PrimitiveShape::Capsule ? 1.0f : (shape == PrimitiveShape::Plane || shape == PrimitiveShape::Disc) ? 0.0f : 0.5f;
    int i = 0;
    for (float sx : {-0.5f, 0.5f})
        for (float sy : {-y, y})
            for (float sz : {-0.5f, 0.5f}) out[i++] = {sx, sy, sz};
}

// The rect and area mean something only when seen is true.
struct Part {
    Rect rect;
    float area = 0;
    bool clipped = false;
    bool seen = false;
};

// Where world points land on the screen: their bounding rectangle, clipped to the screen. Points
// behind the camera or past the fog are not seen.
Part Project(const Camera& camera, const Vector3* world, int count, int width, int height) {
    Part p;
    // The bounds start inside out, so the first point in front of the camera sets all four.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f, nearest = 1e30f;
    int inFront = 0;
    for (int i = 0; i < count; ++i) {
        const Vector3 s = camera.WorldToScreenPoint(world[i], width, height);
        // Points at or behind the near plane have no usable screen position and stay out of the
        // bounds.
        if (s.z <= camera.nearClip) continue;
        ++inFront;
        nearest = std::min(nearest, s.z);
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    // The nearest corner decides, so an object reaching partly into the fog is still seen.
    if (inFront == 0 || nearest > std::min(camera.farClip, camera.fogEnd)) return p;
    // A corner behind the camera also counts as clipped, since the rectangle then covers only part
    // of the shape.
    p.clipped = inFront < count || x0 < 0 || y0 < 0 || x1 > width || y1 > height;
    x0 = std::max(x0, 0.0f);
    y0 = std::max(y0, 0.0f);
    x1 = std::min(x1, static_cast<float>(width));
    y1 = std::min(y1, static_cast<float>(height));
    if (x1 < x0 || y1 < y0) return p;
    p.rect = Rect(x0, y0, x1 - x0, y1 - y0);
    // Each side counts as at least one pixel: a sliver 0.2 wide and 30 high gets an area of 30,
    // while its rect keeps the true width. Merge relies on the area being above zero.
    p.area = std::max(p.rect.width, 1.0f) * std::max(p.rect.height, 1.0f);
    p.seen = true;
    return p;
}

// Adds a part to its figure's item, which takes the colour of its largest part.
void Merge(ScreenItem& item, float& largest, const Part& part, Color color) {
    // A zero area marks an item without parts, whose empty rect must not be joined in, or the
    // result would stretch to the screen's origin.
    if (item.area == 0) {
        item.rect = part.rect;
    } else {
        const float x0 = std::min(item.rect.xMin(), part.rect.xMin()), y0 = std::min(item.rect.yMin(), part.rect.yMin());
        const float x1 = std::max(item.rect.xMax(), part.rect.xMax()), y1 = std::max(item.rect.yMax(), part.rect.yMax());
        item.rect = Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // A sum over the parts, so where they overlap it can exceed the area of the rect.
    item.area += part.area;
    item.clipped = item.clipped || part.clipped;
    if (part.area > largest) {
        largest = part.area;
        item.color = color;
    }
}
}  // namespace

// An object has one figure: naming it again replaces both strings on the existing component.
ScreenFigure* ScreenFigure::Name(GameObject* go, std::string figure, std::string text) {
    ScreenFigure* f = go->GetComponent<ScreenFigure>();
    if (!f) f = go->AddComponent<ScreenFigure>();
    f->figure = std::move(figure);
    f->text = std::move(text);
    return f;
}

void ScreenFigure::OnEnable() { Figures().push_back(this); }

void ScreenFigure::OnDisable() {
    auto& f = Figures();
    // Does nothing if the figure is not listed, so the destructor can run this again after a
    // normal disable.
    f.erase(std::remove(f.begin(), f.end(), this), f.end());
}

ScreenFigure::~ScreenFigure() { ScreenFigure::OnDisable(); }

ScreenView ScreenView::Take(int width, int height) {
    ScreenView view;
    view.width = width;
    view.height = height;
    const Camera* camera = Camera::main();
    std::unordered_map<const ScreenFigure*, size_t> itemOf;
    std::vector<float> largest;
    // Without a camera or a usable size the world part is skipped, but the UI is still collected.
    if (camera && width > 0 && height > 0) {
        view.hasCamera = true;
        view.fieldOfView = camera->fieldOfView;
        const Transform& eye = camera->transform();
        const Vector3 flat{eye.forward().x, 0, eye.forward().z};
        // A point far off at eye height lies on the horizon. Looking straight up or down leaves no
        // level direction to normalize, and horizonY keeps its initial value.
        if (flat.magnitude() > 1e-4f)
            view.horizonY = camera->WorldToScreenPoint(eye.position() + flat.normalized() * 1e5f, width, height).y;

        std::vector<MeshRenderer*> meshes;
        std::vector<SpriteRenderer*> sprites;
        struct Seen {
            const ScreenFigure* figure;
            Part part;
            Color color;
        };
        std::vector<Seen> seen;
        for (const ScreenFigure* figure : Figures()) {
            if (!Shown(*figure)) continue;
            meshes.clear();
            figure->gameObject()->GetComponentsInChildren<MeshRenderer>(meshes);
            for (const MeshRenderer* m : meshes) {
                // A nested figure's meshes turn up under the outer figure too; this check leaves
                // them to the nearest one, so each counts once.
                if (!m->enabled() || m->color.a <= 0 || FigureOf(m->gameObject()) != figure) continue;
                Vector3 corners[8];
                ShapeCorners(m->shape, corners);
                // Corners are moved to world space singly, so rotation and scale are included
                // before the bounds are taken.
                for (Vector3& c : corners) c = m->transform().TransformPoint(c);
                const Part part = Project(*camera, corners, 8, width, height);
                if (part.seen) seen.push_back({figure, part, m->color});
            }
            sprites.clear();
            figure->gameObject()->GetComponentsInChildren<SpriteRenderer>(sprites);
            for (const SpriteRenderer* s : sprites) {
                if (!s->enabled() || s->color.a <= 0 || FigureOf(s->gameObject()) != figure) continue;
                const SpriteArt* art = SpriteLibrary::Find(s->sprite);
                // Half the side of a square; a sprite missing from the library is taken as one
                // unit wide.
                const float r = 0.5f * (art ? art->worldSize : 1.0f);
                Vector3 corners[4] = {{-r, -r, 0}, {r, -r, 0}, {-r, r, 0}, {r, r, 0}};
                for (Vector3& c : corners) c = s->transform().TransformPoint(c);
                const Part part = Project(*camera, corners, 4, width, height);
                if (part.seen) seen.push_back({figure, part, s->color});
            }
        }
        // Far to near, by the distance of each figure's object from the eye.
        for (const Seen& s : seen) {
            // The size before the push is the index the new item will have; a figure already
            // entered gives back its old index. Figures without a visible part get no item.
            auto [it, added] = itemOf.try_emplace(s.figure, view.items.size());
            if (added) {
                ScreenItem item;
                item.kind = ScreenItem::Kind::Figure;
                item.figure = s.figure->figure;
                item.text = s.figure->text;
                view.items.push_back(item);
                // Runs parallel to view.items, so both must grow together.
                largest.push_back(0);
            }
            Merge(view.items[it->second], largest[it->second], s.part, s.color);
        }
        std::vector<std::pair<float, ScreenItem>> ordered;
        for (auto& [figure, index] : itemOf)
            ordered.emplace_back(Vector3::Distance(figure->transform().position(), eye.position()), view.items[index]);
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        view.items.clear();
        for (auto& o : ordered) view.items.push_back(std::move(o.second));
        // Sorting has made the stored indices wrong. Clearing them also means that a figure with
        // UI graphics gets a separate Widget item, even if it already has one from the world. The
        // areas are refilled so that indices of later items still match.
        itemOf.clear();
        largest.assign(view.items.size(), 0);
    }

    std::vector<const Graphic*> graphics;
    UiDraw::CollectGraphics(graphics);
    for (const Graphic* g : graphics) {
        const Color color = g->drawColor();
        // drawColor includes the tint, so a graphic faded out by its Selectable is left out as
        // well.
        if (color.a <= 0) continue;
        const ScreenFigure* figure = FigureOf(g->gameObject());
        const auto* text = dynamic_cast<const Text*>(g);
        // Plain graphics count only under a figure, while text counts anywhere.
        if (!figure && !text) continue;
        if (!g->rectTransform()) continue;
        // This rectangle follows the size of Screen through the canvas scale, but is clipped to
        // the width and height passed in. ScreenViewer passes Screen's own size, so the two agree.
        Rect r = g->rectTransform()->screenRect();
        // Only the filled part counts: a bar 200 pixels wide at a quarter is measured as 50.
        if (const auto* image = dynamic_cast<const Image*>(g)) r = image->FilledRect(r);
        const float x0 = std::max(r.xMin(), 0.0f), y0 = std::max(r.yMin(), 0.0f);
        const float x1 = std::min(r.xMax(), static_cast<float>(width)), y1 = std::min(r.yMax(), static_cast<float>(height));
        // Empty rectangles are dropped, so the areas given to Merge stay above zero here too.
        if (x1 <= x0 || y1 <= y0) continue;
        Part part;
        part.rect = Rect(x0, y0, x1 - x0, y1 - y0);
        part.area = part.rect.width * part.rect.height;
        part.clipped = x0 > r.xMin() || y0 > r.yMin() || x1 < r.xMax() || y1 < r.yMax();
        // Each text becomes an item of its own, even under a figure, whose name it then carries.
        // It is never merged into the widget.
        if (text) {
            ScreenItem item;
            item.kind = ScreenItem::Kind::Label;
            item.figure = figure ? figure->figure : std::string();
            item.text = text->text;
            item.color = color;
            item.rect = part.rect;
            item.area = part.area;
            item.clipped = part.clipped;
            view.items.push_back(item);
            largest.push_back(part.area);
            continue;
        }
        auto [it, added] = itemOf.try_emplace(figure, view.items.size());
        if (added) {
            ScreenItem item;
            item.kind = ScreenItem::Kind::Widget;
            item.figure = figure->figure;
            item.text = figure->text;
            view.items.push_back(item);
            largest.push_back(0);
        }
        Merge(view.items[it->second], largest[it->second], part, color);
    }
    return view;
}

const ScreenItem* ScreenView::Find(std::string_view figure) const {
    // Labels are skipped because they can bear the same figure name. World figures come first and
    // far to near, so of several with one name the farthest is returned. The pointer is good only
    // while items is unchanged.
    for (const ScreenItem& i : items)
        if (i.kind != ScreenItem::Kind::Label && i.figure == figure) return &i;
    return nullptr;
}

std::vector<const ScreenItem*> ScreenView::FindAll(std::string_view figure) const {
    std::vector<const ScreenItem*> out;
    for (const ScreenItem& i : items)
        if (i.kind != ScreenItem::Kind::Label && i.figure == figure) out.push_back(&i);
    return out;
}

const ScreenItem* ScreenView::Label(std::string_view prefix) const {
    // A text shorter than the prefix simply compares unequal, and an empty prefix matches the
    // first label.
    for (const ScreenItem& i : items)
        if (i.kind == ScreenItem::Kind::Label && std::string_view(i.text).substr(0, prefix.size()) == prefix) return &i;
    return nullptr;
}

void ScreenViewer::LateUpdate() { See(ScreenView::Take(Screen::width(), Screen::height())); }
