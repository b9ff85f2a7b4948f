#include "scenes/play/result_panel.h"

#include <string>

#include "platform/ui_build.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "scenes/play/panel_parts.h"
#include "scenes/scene_builders.h"

namespace {
// Compact enough for a phone's short canvas (about 520 units tall, the ride display's labels over
// its top 92): the title, the values in one row, each caption beside its value, the result sheet's
// table below them (round_sheet_section.cpp), and the buttons, clear of the steering slider at the
// bottom.
constexpr float kTitleY = 141;
constexpr int kTitleSize = 42;
constexpr float kValuesY = 73;
constexpr float kButtonsY = -112;
constexpr Vector2 kButtonSize{200, 64};
// A row of four is narrower, so that on a phone held sideways it stays between the course plan
// (bottom left) and the gear buttons (right), which stay on screen beneath the panel.
constexpr Vector2 kNarrowButtonSize{170, 64};

// "Time 00 : 17": the caption ends just left of `x`, the value starts just right of it.
Text* InlineValue(const Component* parent, const char* name, float x, const char* caption) {
    UiBuild::Label(parent, std::string(name) + "Caption", UiAnchors::Center(), {x - 81, kValuesY}, {150, 36}, caption,
                   20, TextAnchor::MiddleRight);
    return UiBuild::Label(parent, name, UiAnchors::Center(), {x + 66, kValuesY}, {120, 36}, "", 30,
                          TextAnchor::MiddleLeft);
}
}  // namespace

ResultPanel BuildResultPanel(const Component* canvas, const char* name, const char* title,
                             std::initializer_list<ResultValue> values, std::initializer_list<ResultButton> buttons) {
    ResultPanel panel;
    panel.root = DimBackdrop(canvas, name);
    UiBuild::Label(panel.root, "Title", UiAnchors::Center(), {0, kTitleY}, {700, 46}, title, kTitleSize);
    for (const ResultValue& v : values)
        panel.values.push_back(InlineValue(panel.root, v.name, v.x, v.caption));
    const Vector2 size = buttons.size() > 3 ? kNarrowButtonSize : kButtonSize;
    for (const ResultButton& b : buttons)
        panel.buttons.push_back(
            ClickButton(panel.root, b.name, UiAnchors::Center(), {b.x, kButtonsY}, size, b.label, b.action));
    return panel;
}
