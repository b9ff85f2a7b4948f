/*
 * Lays out a grid of text labels for one page of fence results and refills it as pages turn. Show
 * copies the fences and creates the headings and rows once; NextPage then only changes the page
 * number, and Fill rewrites the text, colours and take-off widths of the existing labels. Cell
 * maps a fence number back to its label through the current page.
 */
#include "levelplay/round_sheet_table.h"

#include <algorithm>
#include <array>
#include <string>

#include "levelplay/round_sheet.h"
#include "levelplay/round_sheet_text.h"
#include "platform/ui_build.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"

namespace {
// Shares of a block's width, by column: the number, the result, the take-off's metres and
// seconds, the time.
constexpr std::array<float, RoundSheetText::kColumns> kShares{0.135f, 0.26f, 0.26f, 0.18f, 0.165f};
}  // namespace

// Rounds up, so 11 fences at 10 a page give (11 + 9) / 10 = 2. An empty sheet still counts as one
// page. Both layout counts must be positive, since their product is the divisor.
int RoundSheetTable::pages() const {
    return std::max(1, (static_cast<int>(fences_.size()) + PerPage() - 1) / PerPage());
}

void RoundSheetTable::Show(const RoundSheet& sheet) {
    if (shown_) return;
    shown_ = true;
    // A copy, because later page turns read the fences again after the caller's sheet may have
    // changed.
    fences_ = sheet.fences;

    const int onPage = std::min(static_cast<int>(fences_.size()), PerPage());
    // Seven fences at five rows a block give (7 + 4) / 5 = 2 blocks. The lower bound keeps one
    // block, and so the headings, when there are no fences.
    const int blocks = std::clamp((onPage + rowsPerBlock - 1) / rowsPerBlock, 1, blocksPerPage);
    const float tableWidth = blockWidth * static_cast<float>(blocks) + blockGap * static_cast<float>(blocks - 1);
    RectTransform* area = gameObject()->GetComponent<RectTransform>();
    // Rows are placed downwards from the top edge, measured from the centre. Without a rectangle
    // the height is the rows plus the heading: 22 * 6 = 132, so the top is at 66.
    const float top = 0.5f * (area ? area->sizeDelta().y : rowHeight * static_cast<float>(rowsPerBlock + 1));
    // The rectangle (a backdrop, the tap that turns the page) hugs the blocks.
    if (area) area->SetSizeDelta({std::min(area->sizeDelta().x, tableWidth + 2 * blockGap), area->sizeDelta().y});

    auto place = [&](int block, int row, int column, const std::string& text, const std::string& name) {
        // The blocks are centred as a group. Two of width 380 with a gap of 14 make 774, so the
        // first starts at -387 and the second at 7.
        float left = -0.5f * tableWidth + static_cast<float>(block) * (blockWidth + blockGap);
        for (int c = 0; c < column; ++c) left += kShares[static_cast<size_t>(c)] * blockWidth;
        const float width = kShares[static_cast<size_t>(column)] * blockWidth;
        const Vector2 pos{left + 0.5f * width, top - (static_cast<float>(row) + 0.5f) * rowHeight};
        // The metres and seconds read as one phrase, and left alignment keeps the text in place
        // when Fill widens the cell.
        const bool leftAligned = column == RoundSheetText::TakeOff || column == RoundSheetText::TakeOffSeconds;
        return UiBuild::Label(this, name, UiAnchors::Center(), pos, {width, rowHeight}, text, fontSize,
                              leftAligned ? TextAnchor::MiddleLeft : TextAnchor::MiddleCenter);
    };

    for (int block = 0; block < blocks; ++block)
        for (int c = 0; c < RoundSheetText::kColumns; ++c) {
            Text* heading = place(block, 0, c, RoundSheetText::Heading(static_cast<RoundSheetText::Column>(c)),
                                  "Heading" + std::to_string(block + 1) + "-" + std::to_string(c + 1));
            heading->color = headingColor;
            // The last block's heading has room above the take-off seconds to say there is more.
            if (pages() > 1 && block == blocks - 1 && c == RoundSheetText::TakeOffSeconds) {
                heading->gameObject()->SetName("PageHint");
                hint_ = heading;
            }
        }
    // The first page is the fullest, so its labels are enough for every later page. Index 6 at
    // five rows a block lands in block 1, row 2, below the heading in row 0.
    for (int i = 0; i < onPage; ++i) {
        std::vector<Text*> row;
        for (int c = 0; c < RoundSheetText::kColumns; ++c)
            row.push_back(place(i / rowsPerBlock, 1 + i % rowsPerBlock, c, "",
                                "Row" + std::to_string(i + 1) + "-" + std::to_string(c + 1)));
        rows_.push_back(std::move(row));
    }
    page_ = 0;
    Fill();
}

void RoundSheetTable::NextPage() {
    if (pages() < 2) return;
    page_ = (page_ + 1) % pages();
    Fill();
}

void RoundSheetTable::Fill() {
    for (size_t i = 0; i < rows_.size(); ++i) {
        // On page 1 with 10 a page, the first label row shows index 10, which is the eleventh
        // fence.
        const size_t index = static_cast<size_t>(page_ * PerPage()) + i;
        // Rows past the last fence get these empty strings, which clears what the previous page
        // left there.
        std::array<std::string, RoundSheetText::kColumns> cells{};
        Color color = notJumpedColor;
        if (index < fences_.size()) {
            const FenceResult& fence = fences_[index];
            cells = RoundSheetText::Cells(fence);
            color = fence.outcome == FenceResult::Outcome::Clean     ? cleanColor
                    : fence.outcome == FenceResult::Outcome::Knocked ? knockedColor
                                                                     : notJumpedColor;
        }
        for (size_t c = 0; c < cells.size(); ++c) {
            rows_[i][c]->text = cells[c];
            rows_[i][c]->color = color;
        }
        // A take-off without seconds ("on the point", "no take-off") runs on over the empty
        // seconds cell instead of wrapping onto the row below.
        if (RectTransform* r = rows_[i][RoundSheetText::TakeOff]->GetComponent<RectTransform>()) {
            const float narrow = kShares[RoundSheetText::TakeOff] * blockWidth;
            const float wide = narrow + kShares[RoundSheetText::TakeOffSeconds] * blockWidth;
            const float width = cells[RoundSheetText::TakeOffSeconds].empty() ? wide : narrow;
            // The left edge is read before either setter runs, so it stays fixed while the width
            // changes. At a block width of 380 the cell switches between 98.8 and 167.2.
            const float left = r->anchoredPosition().x - 0.5f * r->sizeDelta().x;
            r->SetAnchoredPosition({left + 0.5f * width, r->anchoredPosition().y});
            r->SetSizeDelta({width, r->sizeDelta().y});
        }
    }
    if (hint_) hint_->text = std::to_string(page_ + 1) + "/" + std::to_string(pages()) + " >";
}

Text* RoundSheetTable::Cell(int number, int column) const {
    // Fence 12 on page 1 with 10 a page gives row 1. A fence on another page gives a row below
    // zero or past the end, and so null.
    const int row = number - 1 - page_ * PerPage();
    if (number < 1 || number > static_cast<int>(fences_.size()) || row < 0 || row >= static_cast<int>(rows_.size()) ||
        column < 0 || column >= RoundSheetText::kColumns)
        return nullptr;
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}
