#include "levelplay/course_plan.h"
#include "levelplay/fence_number.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

namespace {
const Color kGround{0.05f, 0.16f, 0.07f, 0.6f};
const Color kRim{1, 1, 1, 0.55f};
const Color kTrack{1, 1, 1, 0.45f};
const Color kBar{1, 1, 1, 0.95f};
const Color kNext{1.0f, 0.55f, 0.08f, 1};
const Color kHorse{0.35f, 0.85f, 1.0f, 1};

// A figure of seven strokes, `h` pixels tall, its centre at `c`.
void Figure(SpritePen& pen, Vector2 c, float h, int digit, Color col, float thickness) {
    const int strokes = FenceNumber::StrokesOf(digit);
    const float w = h * 0.55f, hw = w / 2, hh = h / 2;
    const Vector2 ends[7][2] = {{{-hw, -hh}, {hw, -hh}}, {{hw, -hh}, {hw, 0}}, {{hw, 0}, {hw, hh}}, {{-hw, hh}, {hw, hh}},
                                {{-hw, 0}, {-hw, hh}},  {{-hw, -hh}, {-hw, 0}}, {{-hw, 0}, {hw, 0}}};
    for (int s = 0; s < 7; ++s)
        if (strokes & (1 << s)) pen.Line(c + ends[s][0], c + ends[s][1], col, thickness);
}

void Number(SpritePen& pen, Vector2 c, float h, int n, Color col, float thickness) {
    if (n >= 10) {
        Figure(pen, c - Vector2{h * 0.38f, 0}, h, (n / 10) % 10, col, thickness);
        Figure(pen, c + Vector2{h * 0.38f, 0}, h, n % 10, col, thickness);
    } else {
        Figure(pen, c, h, n, col, thickness);
    }
}
}  // namespace

SpriteArt CoursePlanSprite() {
    return {[](SpritePen& pen, const SpriteBox& box, Color tint) {
        const float d = box.detailScale;
        pen.RectFilled(box.min, box.max, WithAlpha(kGround, kGround.a * tint.a), 10 * d);
        const Vector2 rim[5] = {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}, box.min};
        pen.Polyline(rim, 5, kRim, 1.5f * d);
        const CoursePlan* plan = CoursePlan::instance;
        if (!plan || !plan->ready()) return;
        // The plan's frame (0..1, y up) on the box (y down).
        auto at = [&](Vector2 p) { return Vector2{box.min.x + p.x * box.width(), box.max.y - p.y * box.height()}; };
        auto dir = [&](Vector2 v) { return Vector2{v.x * box.width(), -v.y * box.height()}; };
        const int n = plan->fenceCount();
        for (int i = 1; i < n; ++i) pen.Line(at(plan->fence(i - 1).at), at(plan->fence(i).at), kTrack, 1.5f * d);
        const float figure = 0.075f * box.height();
        for (int i = 0; i < n; ++i) {
            const CoursePlan::Fence& f = plan->fence(i);
            const bool next = i == plan->next();
            const Vector2 c = at(f.at), half = dir(f.across);
            // A bar stays a bar however small the plan: at least 5 pixels a side.
            const float len = half.magnitude();
            const Vector2 h = len > 1e-3f ? half * (Mathf::Max(len, 5 * d) / len) : Vector2{5 * d, 0};
            if (next) pen.Circle(c, h.magnitude() + 5 * d, kNext, 2 * d);
            pen.Line(c - h, c + h, next ? kNext : kBar, (next ? 4.0f : 3.0f) * d);
            const Vector2 beyond = h.normalized() * (h.magnitude() + figure * 0.9f);
            Number(pen, c + beyond, figure, f.number, next ? kNext : kBar, 1.6f * d);
        }
        // The horse: an arrow along its heading.
        const Vector2 p = at(plan->horse());
        Vector2 fwd = dir(plan->heading());
        fwd = fwd.normalized();
        const Vector2 side{-fwd.y, fwd.x};
        const float s = 9 * d;
        pen.TriangleFilled(p + fwd * s, p - fwd * (0.7f * s) + side * (0.6f * s), p - fwd * (0.7f * s) - side * (0.6f * s), kHorse);
    }};
}
