/*
 * Walks the active scene's object tree once and writes what it finds as JSON. Json starts the same
 * Walk at each root; Visit goes depth first, handing the current panel name down and appending
 * finished entries to two strings that Json finally wraps in arrays. Buttons are hit-tested
 * through the event system, while texts are listed without such a test, so a covered text still
 * appears.
 */
#include "app/web/screen_inventory.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/device.h"
#include "platform/scenes.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_event_system.h"
#include "platform/ui_graphic.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"

namespace {
// Control characters are dropped rather than escaped, so a two-line label runs together: "a",
// newline, "b" gives "ab".
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

// Whether a finger on the middle of the button presses it: nothing lies over it there.
bool Reachable(const GameObject& button, const RectTransform& rect) {
    const EventSystem* events = EventSystem::current();
    const Graphic* top = events ? events->RaycastTop(rect.screenRect().center()) : nullptr;
    // The topmost hit may be a child of the button, such as its label, so the parents are climbed
    // until the button turns up.
    for (const Transform* t = top ? &top->gameObject()->transform() : nullptr; t; t = t->parent())
        if (t->gameObject() == &button) return true;
    return false;
}

struct Walk {
    float ratio;
    std::string buttons;
    std::string texts;
    float smallestText = std::numeric_limits<float>::max();

    void Visit(GameObject& go, const std::string& panel) {
        if (!go.activeInHierarchy()) return;
        // The panel is the nearest ancestor named "...Panel", "MainMenu" or "...Overlay".
        std::string here = panel;
        const std::string& name = go.name();
        // The length test keeps out a bare "Panel" (5 characters), whose children then stay with
        // the panel further up.
        if (name.size() > 5 && (name.ends_with("Panel") || name == "MainMenu" || name.ends_with("Overlay") ||
                                name.ends_with("Dialog")))
            here = name;
        const auto* rect = go.GetComponent<RectTransform>();
        if (const auto* b = go.GetComponent<Button>(); b && b->interactable && rect && Reachable(go, *rect)) {
            const Rect r = rect->screenRect();
            const Text* label = go.GetComponentInChildren<Text>();
            char place[160];
            // Screen rects count y upwards, the page downwards: with a height of 1200, yMax 1100
            // and ratio 2, y is (1200 - 1100) / 2 = 50.
            std::snprintf(place, sizeof place, ",\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f}", r.xMin() / ratio,
                          (static_cast<float>(Screen::height()) - r.yMax()) / ratio, r.width / ratio,
                          r.height / ratio);
            if (!buttons.empty()) buttons += ',';
            buttons += "{\"name\":" + Quoted(name) + ",\"panel\":" + Quoted(here) +
                       ",\"label\":" + Quoted(label ? label->text : std::string()) + place;
        }
        if (const auto* t = go.GetComponent<Text>(); t && !t->text.empty() && t->color.a > 0.05f) {
            // Font size 24 at canvas scale 1.5 and ratio 2 counts as 18 CSS pixels.
            if (const Canvas* c = t->canvas())
                smallestText = std::min(smallestText, static_cast<float>(t->fontSize) * c->scaleFactor() / ratio);
            if (!texts.empty()) texts += ',';
            texts += "{\"panel\":" + Quoted(here) + ",\"name\":" + Quoted(name) + ",\"text\":" + Quoted(t->text) + "}";
        }
        for (Transform* child : go.transform().children()) Visit(*child->gameObject(), here);
    }
};
}  // namespace

std::string ScreenInventory::Json(float pixelRatio) {
    Walk walk{pixelRatio > 0 ? pixelRatio : 1.0f, {}};
    if (Scene* scene = SceneManager::activeScene())
        for (GameObject* root : scene->rootObjects()) walk.Visit(*root, "");
    char small[64];
    // The starting maximum still standing means no text was measured, which is reported as 0.0.
    std::snprintf(small, sizeof small, "%.1f",
                  walk.smallestText == std::numeric_limits<float>::max() ? 0.0f : walk.smallestText);
    return "{\"buttons\":[" + walk.buttons + "],\"texts\":[" + walk.texts + "],\"smallestTextPx\":" + small + "}";
}
