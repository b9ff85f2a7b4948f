/*
 * Helpers that build a captioned value and a dim sheet stretched over its parent.
 */
#include "scenes/play/panel_parts.h"
#include "platform/ui_build.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"

#include <string>

Text* Caption(const Component* parent, const char* name, UiAnchors at, Vector2 pos, const char* caption,
              const char* initial) {
    // With pos.y at 100 the caption goes to 122 and the value to 88; only the value's label is
    // returned.
    UiBuild::Label(parent, std::string(name) + "Caption", at, pos + Vector2{0, 22}, {160, 28}, caption, 20);
    return UiBuild::Label(parent, name, at, pos - Vector2{0, 12}, {160, 40}, initial, 32);
}

Image* DimBackdrop(const Component* parent, const char* name) {
    return UiBuild::Panel(parent, name, UiAnchors::Stretch(), {0, 0}, {0, 0}, Color(0, 0, 0, 0.55f));
}
