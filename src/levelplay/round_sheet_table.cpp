#include "levelplay/round_sheet_table.h"

#include <algorithm>
#include <array>
#include <string>

#include "levelplay/round_sheet.h"
#include "levelplay/round_sheet_text.h"
#include "platform/ui.h"

namespace {
// Shares of a block's width, by column: the number, the result, the take-off's metres and
// seconds, the time.
constexpr std::array<float, RoundSheetText::kColumns> kShares{0.13f, 0.25f, 0.28f, 0.17f, 0.17f};
}  // namespace

void RoundSheetTable::Show(const RoundSheet& sheet) {
    // A ride shows its sheet once.
    if (!rows_.empty()) return;
    const RectTransform* area = gameObject()->GetComponent<RectTransform>();
    const Vector2 size = area ? area->sizeDelta() : Vector2{1000, 160};
    const int fences = static_cast<int>(sheet.fences.size());
    const int blocks = std::clamp((fences + rowsPerBlock - 1) / rowsPerBlock, 1, maxBlocks);
    const int rows = std::max(1, (fences + blocks - 1) / blocks);
    const float rowHeight = std::min(maxRowHeight, size.y / static_cast<float>(rows + 1));
    const int font = std::min(blocks >= 3 ? narrowFontSize : fontSize, static_cast<int>(rowHeight * 0.86f));
    const float blockWidth =
        std::min(widestBlock, (size.x - blockGap * static_cast<float>(blocks - 1)) / static_cast<float>(blocks));
    const float tableWidth = blockWidth * static_cast<float>(blocks) + blockGap * static_cast<float>(blocks - 1);
    const float top = 0.5f * size.y;

    auto place = [&](int block, int row, int column, const std::string& text, Color color, const std::string& name) {
        float left = -0.5f * tableWidth + static_cast<float>(block) * (blockWidth + blockGap);
        for (int c = 0; c < column; ++c) left += kShares[static_cast<size_t>(c)] * blockWidth;
        const float width = kShares[static_cast<size_t>(column)] * blockWidth;
        const Vector2 pos{left + 0.5f * width, top - (static_cast<float>(row) + 0.5f) * rowHeight};
        Text* label = UiBuild::Label(this, name, UiAnchors::Center(), pos, {width, rowHeight}, text, font,
                                     column == RoundSheetText::TakeOff || column == RoundSheetText::TakeOffSeconds
                                         ? TextAnchor::MiddleLeft
                                         : TextAnchor::MiddleCenter);
        label->color = color;
        return label;
    };

    for (int block = 0; block < blocks; ++block)
        for (int c = 0; c < RoundSheetText::kColumns; ++c)
            place(block, 0, c, RoundSheetText::Heading(static_cast<RoundSheetText::Column>(c)), headingColor,
                  "Heading" + std::to_string(block + 1) + "-" + std::to_string(c + 1));

    for (int i = 0; i < fences; ++i) {
        const FenceResult& fence = sheet.fences[static_cast<size_t>(i)];
        const auto cells = RoundSheetText::Cells(fence);
        const Color color = fence.outcome == FenceResult::Outcome::Clean     ? cleanColor
                            : fence.outcome == FenceResult::Outcome::Knocked ? knockedColor
                                                                             : notJumpedColor;
        std::vector<Text*> row;
        for (int c = 0; c < RoundSheetText::kColumns; ++c)
            row.push_back(place(i / rows, 1 + i % rows, c, cells[static_cast<size_t>(c)], color,
                                "Fence" + std::to_string(fence.number) + "-" + std::to_string(c + 1)));
        rows_.push_back(std::move(row));
    }
}

Text* RoundSheetTable::Cell(int number, int column) const {
    if (number < 1 || number > static_cast<int>(rows_.size()) || column < 0 || column >= RoundSheetText::kColumns)
        return nullptr;
    return rows_[static_cast<size_t>(number - 1)][static_cast<size_t>(column)];
}
