#include "scenes/play/result_panel.h"

#include "scenes/play/panel_parts.h"
#include "scenes/scene_builders.h"

namespace {
// Compact enough for a phone's short canvas (about 520 units): the title and the values row at the
// top, the result sheet's table in the middle (round_sheet_section.cpp), the buttons below it, clear
// of the steering slider at the bottom.
constexpr float kTitleY = 222;
constexpr int kTitleSize = 48;
constexpr float kValuesY = 130;
constexpr float kButtonsY = -112;
constexpr Vector2 kButtonSize{200, 64};
}  // namespace

ResultPanel BuildResultPanel(const Component* canvas, const char* name, const char* title,
                             std::initializer_list<ResultValue> values, std::initializer_list<ResultButton> buttons) {
    ResultPanel panel;
    panel.root = DimBackdrop(canvas, name);
    UiBuild::Label(panel.root, "Title", UiAnchors::Center(), {0, kTitleY}, {700, 56}, title, kTitleSize);
    for (const ResultValue& v : values)
        panel.values.push_back(Caption(panel.root, v.name, UiAnchors::Center(), {v.x, kValuesY}, v.caption, ""));
    for (const ResultButton& b : buttons)
        panel.buttons.push_back(
            ClickButton(panel.root, b.name, UiAnchors::Center(), {b.x, kButtonsY}, kButtonSize, b.label, b.action));
    return panel;
}
