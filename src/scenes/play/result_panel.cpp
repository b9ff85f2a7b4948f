#include "scenes/play/result_panel.h"

#include "platform/ui_build.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "scenes/play/panel_parts.h"
#include "scenes/scene_builders.h"

namespace {
// Compact enough for a phone's short canvas (about 520 units): clear of the display's labels above
// and of the steering slider below.
constexpr float kTitleY = 130;
constexpr float kValuesY = 20;
constexpr float kButtonsY = -100;
constexpr Vector2 kButtonSize{200, 80};
}  // namespace

ResultPanel BuildResultPanel(const Component* canvas, const char* name, const char* title,
                             std::initializer_list<ResultValue> values, std::initializer_list<ResultButton> buttons) {
    ResultPanel panel;
    panel.root = DimBackdrop(canvas, name);
    UiBuild::Label(panel.root, "Title", UiAnchors::Center(), {0, kTitleY}, {700, 64}, title, 56);
    for (const ResultValue& v : values)
        panel.values.push_back(Caption(panel.root, v.name, UiAnchors::Center(), {v.x, kValuesY}, v.caption, ""));
    for (const ResultButton& b : buttons)
        panel.buttons.push_back(
            ClickButton(panel.root, b.name, UiAnchors::Center(), {b.x, kButtonsY}, kButtonSize, b.label, b.action));
    return panel;
}
