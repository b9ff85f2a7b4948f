/*
 * Each late update copies the ring's colour to its segments and switches on as many of them as
 * that colour calls for.
 */
#include "scenes/indicator_shape.h"

#include "platform/render.h"
#include "platform/ui_sprite_renderer.h"

int IndicatorShape::SegmentsFor(const Color& c) {
    if (c == Color::green()) return kSegments;
    if (c == Color::red()) return kSegments / 4;
    return kSegments / 2;
}

void IndicatorShape::LateUpdate() {
    if (!ring) return;
    const int n = SegmentsFor(ring->color);
    for (size_t i = 0; i < segments.size(); ++i) {
        GameObject* s = segments[i].get();
        if (!s) continue;
        if (auto* mesh = s->GetComponent<MeshRenderer>()) mesh->color = ring->color;
        // Toggled only when the count changes; shown starts at -1, so the first pass always
        // differs.
        if (n != shown) s->SetActive(static_cast<int>(i) < n);
    }
    shown = n;
}
