#pragma once
#include <vector>

#include "platform/objects.h"

class RoundSheet;
class Text;

// The result sheet as a compact table on a result panel: a heading row and one row a fence
// (number, result, take-off in metres and seconds, time), in one block or, past `rowsPerBlock`
// fences, in up to `maxBlocks` blocks side by side, so a long course still fits a phone held
// sideways. It fills the rectangle of its own object; the labels are made when the sheet is shown,
// as many as the course has fences.
class RoundSheetTable : public Component {
public:
    int rowsPerBlock = 5;
    int maxBlocks = 3;
    float blockGap = 20;
    float maxRowHeight = 21;
    float widestBlock = 520;
    // Letters a little smaller once three blocks share the width.
    int fontSize = 17;
    int narrowFontSize = 15;
    Color headingColor{0.85f, 0.85f, 0.85f, 1};
    Color cleanColor{0.55f, 1.0f, 0.55f, 1};
    Color knockedColor{1.0f, 0.5f, 0.45f, 1};
    Color notJumpedColor{0.7f, 0.7f, 0.7f, 1};

    // Once a ride: later calls leave the table as it is.
    void Show(const RoundSheet& sheet);

    // The cell of fence `number` (from 1) in a column, once shown; null otherwise.
    Text* Cell(int number, int column) const;

private:
    std::vector<std::vector<Text*>> rows_;  // per fence, per column
};
