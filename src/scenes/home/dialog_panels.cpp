/*
 * Builds two modal dialogs of the home scene from one shared frame. Box() lays a dimmed cover over
 * the whole canvas, centres an opaque box on it and wires a close button that hides the cover and
 * so everything in it. Each builder then finds the box again by name and adds its own labels. The
 * caller gets the cover as the panel, together with its close button.
 */
#include "platform/ui_build.h"
#include "platform/ui_image.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "scenes/home/home_panels.h"
#include "scenes/scene_builders.h"

namespace {
const Color kBox{0.1f, 0.2f, 0.13f, 1};  // opaque: the menu must not show through

// The returned panel is the cover, not the box: hiding the box alone would leave the dimmed layer
// taking taps.
DialogPanel Box(const Component* canvas, const char* name, Vector2 size, const char* closeLabel) {
    DialogPanel out;
    RectTransform* cover = UiBuild::Rect(canvas, name, UiAnchors::Stretch(), {0, 0}, {0, 0});
    out.panel = cover->gameObject();
    // Covers the screen, so nothing below it takes a tap while it is shown.
    UiBuild::Panel(cover, "Dim", UiAnchors::Stretch(), {0, 0}, {0, 0}, Color(0, 0, 0, 0.5f));
    Image* box = UiBuild::Panel(cover, "Box", UiAnchors::Center(), {0, 0}, size, kBox);
    // Closing deactivates the cover and does not destroy it, so the same dialog can be shown
    // again.
    out.close = ClickButton(box, "CloseButton", UiAnchors::Bottom(), {0, 44}, {240, 64}, closeLabel,
                            WeakCall(cover->gameObject(), &GameObject::SetActive, false));
    return out;
}
}  // namespace

DialogPanel BuildTutorialPanel(const Component* canvas) {
    // Wide and short: a phone held sideways gives the canvas about 1125 by 520 units.
    DialogPanel out = Box(canvas, "TutorialPanel", {1040, 500}, "Let's ride");
    // Looks up the child by the name Box() gave it and uses the result at once, so a rename there
    // must be made here too.
    Transform* box = out.panel->transform().Find("Box");
    const Component* at = box->gameObject()->GetComponent<RectTransform>();
    UiBuild::Label(at, "Title", UiAnchors::Top(), {0, -36}, {800, 56}, "How to ride", 42);
    struct Line {
        const char* heading;
        const char* text;
    };
    const Line lines[] = {
        {"Steer", "Tilt the phone, hold the left and right buttons, or drag the slider (Settings). "
                  "On a keyboard: Left and Right, or A and D."},
        {"Gears", "Faster and Slower change the pace from walk to gallop (W and S)."},
        {"Jump", "Press Jump (Space) as the horse reaches the white bar: the white ring closes onto the "
                 "guide and flashes green while a jump clears."},
        {"The guide", "The ring above the horse's head: full and green when you head straight at the next "
                      "fence, close enough to jump; half and yellow when a little off line or still far; a red "
                      "quarter means turn or wait."},
    };
    // The four rows are centred at 148, 74, 0 and -74. A fifth line would go to -148, towards the
    // close button.
    float y = 148;
    for (const Line& l : lines) {
        UiBuild::Label(at, std::string(l.heading) + "Heading", UiAnchors::Center(), {-390, y}, {200, 40}, l.heading, 28,
                       TextAnchor::MiddleLeft);
        // Measured from their centres, the heading spans -490 to -290 and the text -290 to 470, so
        // the columns meet without overlapping and stay inside the 1040-unit box.
        UiBuild::Label(at, std::string(l.heading) + "Text", UiAnchors::Center(), {90, y - 20}, {760, 76}, l.text, 22,
                       TextAnchor::UpperLeft);
        y -= 74;
    }
    return out;
}

DialogPanel BuildNotEnoughCashDialog(const Component* canvas) {
    DialogPanel out = Box(canvas, "NotEnoughCashDialog", {640, 300}, "OK");
    Transform* box = out.panel->transform().Find("Box");
    const Component* at = box->gameObject()->GetComponent<RectTransform>();
    UiBuild::Label(at, "Title", UiAnchors::Top(), {0, -44}, {600, 60}, "Not enough cash", 40);
    UiBuild::Label(at, "Message", UiAnchors::Center(), {0, 10}, {580, 90},
                   "Win more rides to earn the price of this rider.", 26);
    // Starts hidden, unlike the tutorial, which its builder returns without deactivating it.
    out.panel->SetActive(false);
    return out;
}
