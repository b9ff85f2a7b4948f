#include "scenes/play/round_sheet_section.h"

#include "levelplay/round_sheet_table.h"
#include "platform/objects.h"
#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_image.h"

namespace {
// Between the values row (its labels end 55 above the centre) and the buttons (from 80 below it),
// and clear of the gear buttons at the right edge of a phone held sideways (its canvas is about
// 1125 wide, and they begin 440 right of the centre): two blocks of five fences and the page hint.
constexpr Vector2 kAt{0, -11};
constexpr Vector2 kSize{860, 132};
}  // namespace

RoundSheetTable* BuildRoundSheetSection(const Component* panel) {
    // A darker ground under the rows keeps small letters legible over the ride behind the panel.
    Image* area = UiBuild::Panel(panel, "RoundSheet", UiAnchors::Center(), kAt, kSize, Color(0, 0, 0, 0.35f));
    auto* table = area->gameObject()->AddComponent<RoundSheetTable>();
    // A tap on the table turns to its next page.
    area->gameObject()->AddComponent<Button>()->onClick.AddListener(WeakCall(table, &RoundSheetTable::NextPage));
    return table;
}
