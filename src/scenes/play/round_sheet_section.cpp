#include "scenes/play/round_sheet_section.h"

#include "levelplay/round_sheet_table.h"
#include "platform/ui.h"

namespace {
// Between the values row (its labels end 55 above the centre) and the buttons (from 80 below it),
// as wide as a phone held sideways leaves room for (its canvas is about 1125 wide).
constexpr Vector2 kAt{0, -11};
constexpr Vector2 kSize{1100, 130};
}  // namespace

RoundSheetTable* BuildRoundSheetSection(const Component* panel) {
    RectTransform* area = UiBuild::Rect(panel, "RoundSheet", UiAnchors::Center(), kAt, kSize);
    return area->gameObject()->AddComponent<RoundSheetTable>();
}
