/*
 * Builds a box of text on a canvas of its own and adds a ShareNotice to that canvas, so that the
 * timer set in Start destroys box and label along with it.
 */
#include "app/share_notice.h"

#include "platform/ui_build.h"
#include "platform/ui_canvas.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"

void ShareNotice::Show(const char* text) {
    Canvas* canvas = UiBuild::Canvas("ShareNotice", {1280, 720}, 0.5f, 95);
    Image* box = UiBuild::Panel(canvas, "Box", UiAnchors::Bottom(), {0, 180}, {420, 80}, Color(0, 0, 0, 0.78f));
    // Lets taps through to whatever lies under the box.
    box->raycastTarget = false;
    UiBuild::Label(box, "Text", UiAnchors::Stretch(), {0, 0}, {0, 0}, text, 32);
    canvas->gameObject()->AddComponent<ShareNotice>();
}

void ShareNotice::Start() { Invoke(&ShareNotice::Remove, kShownFor); }

void ShareNotice::Remove() { Object::Destroy(gameObject()); }
