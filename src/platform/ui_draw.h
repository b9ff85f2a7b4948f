#pragma once
// What the window backend draws of the UI, in order.
//
// Nothing in the UI draws. The window backend draws from this model: every value it needs (screen
// rects, texts, colours, fill amounts, sprite names, font sizes, alignment, visibility and the draw
// order) is readable.
//
// Draw order (later is on top): canvases by sortingOrder, canvases of equal order by creation;
// within a canvas depth first, a parent before its children, earlier siblings before later ones.
// A Canvas below another Canvas is laid out and ordered as a part of the outer one.
#include <vector>

class Graphic;
class SpriteRenderer;

namespace UiDraw {
// Every active and enabled Graphic of the enabled root canvases, in draw order (replaces `out`).
void CollectGraphics(std::vector<const Graphic*>& out);
// Every active and enabled SpriteRenderer, in the order they were enabled.
void CollectSprites(std::vector<const SpriteRenderer*>& out);
}  // namespace UiDraw
