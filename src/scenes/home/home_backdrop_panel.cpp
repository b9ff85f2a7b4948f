/*
 * Lays a picture stretched over the whole canvas and then the title, added second so that it draws
 * on top.
 */
#include "scenes/home/home_backdrop_panel.h"

void BuildHomeBackdropPanel(const Component* canvas) {
    UiBuild::Panel(canvas, "Background", UiAnchors::Stretch(), {0, 0}, {0, 0}, Color(0.2f, 0.42f, 0.25f, 1),
                   "home_background");
    UiBuild::Label(canvas, "Title", UiAnchors::Top(), {0, -90}, {900, 100}, "Clear Round", 72);
}
