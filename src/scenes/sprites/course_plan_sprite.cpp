/*
 * Draws the course plan and its fence and horse marks from CoursePlan::instance, read afresh at
 * each drawing, so the pictures follow the current plan. With no plan, the ground and rim still
 * show, a fence mark draws nothing and the horse points up.
 */
#include "levelplay/course_plan.h"
#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "scenes/sprites/game_sprites.h"
#include "scenes/sprites/sprite_shapes.h"

namespace {
const Color kGround{0.05f, 0.16f, 0.07f, 0.6f};
const Color kRim{1, 1, 1, 0.55f};
const Color kTrack{1, 1, 1, 0.45f};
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
        // Starts at 1 because each line joins a fence to the one before it; a single fence gives
        // no track.
        for (int i = 1; i < plan->fenceCount(); ++i)
            pen.Line(at(plan->fence(i - 1).at), at(plan->fence(i).at), kTrack, 1.5f * d);
    }};
}

SpriteArt PlanFenceSprite(int index) {
    return {[index](SpritePen& pen, const SpriteBox& box, Color c) {
        const CoursePlan* plan = CoursePlan::instance;
        if (!plan || index >= plan->fenceCount()) return;
        // Across the lane, on screen (y down).
        Vector2 across = plan->fence(index).across;
        across = Vector2{across.x, -across.y}.normalized();
        const float half = 0.45f * box.width();
        pen.Line(box.centre() - across * half, box.centre() + across * half, c, 0.22f * box.width());
    }};
}

SpriteArt PlanHorseSprite() {
    return {[](SpritePen& pen, const SpriteBox& box, Color c) {
        const CoursePlan* plan = CoursePlan::instance;
        const Vector2 h = plan ? plan->heading() : Vector2{0, 1};
        // The plan's y runs up and the screen's down, so the default heading {0, 1} becomes {0,
        // -1}, towards the top.
        const Vector2 fwd = Vector2{h.x, -h.y}.normalized();
        const Vector2 side{-fwd.y, fwd.x};
        const Vector2 p = box.centre();
        const float s = 0.5f * box.width();
        pen.TriangleFilled(p + fwd * s, p - fwd * (0.7f * s) + side * (0.6f * s), p - fwd * (0.7f * s) - side * (0.6f * s), c);
    }};
}
