#pragma once
#include <vector>

#include "levelplay/fence_result.h"
#include "platform/objects.h"

class RoundSheet;
class Text;

// The result sheet as a compact table on a result panel: a heading row and one row a fence
// (number, result, take-off in metres and seconds, time), `rowsPerBlock` rows a block and
// `blocksPerPage` blocks side by side. A course with more fences than a page holds is shown a page
// at a time: `NextPage` (a tap on the table) turns to the next, after the last back to the first,
// and a small "1/2 >" in the heading row says so. Letters stay at the ride's smallest legible size
// on a phone held sideways. It fills the rectangle of its own object; the labels are made when the
// sheet is shown.
class RoundSheetTable : public Component {
public:
    int rowsPerBlock = 5;
    int blocksPerPage = 2;
    float blockGap = 14;
    float rowHeight = 22;
    int fontSize = 19;
    float blockWidth = 380;
    Color headingColor{0.85f, 0.85f, 0.85f, 1};
    Color cleanColor{0.55f, 1.0f, 0.55f, 1};
    Color knockedColor{1.0f, 0.5f, 0.45f, 1};
    Color notJumpedColor{0.7f, 0.7f, 0.7f, 1};

    // Once a ride: later calls leave the table as it is.
    void Show(const RoundSheet& sheet);
    void NextPage();

    int page() const { return page_; }
    int pages() const;
    // The cell of fence `number` (from 1) in a column while its page is shown; null otherwise.
    Text* Cell(int number, int column) const;
    // "1/2 >" while there is more than one page; null otherwise.
    Text* pageHint() const { return hint_; }

private:
    int PerPage() const { return rowsPerBlock * blocksPerPage; }
    void Fill();

    std::vector<FenceResult> fences_;
    std::vector<std::vector<Text*>> rows_;  // per row of the page, per column
    Text* hint_ = nullptr;
    int page_ = 0;
    bool shown_ = false;
};
