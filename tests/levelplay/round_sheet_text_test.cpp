// The words of the result sheet: one fence's cells and report line, and the round's clock.
#include "levelplay/round_sheet_text.h"

#include <gtest/gtest.h>

namespace {

// Compares the exact strings made for hand-built fence results and clock times, with no ride or
// runtime behind them. The helper fills in a jumped fence, always number 2 in gear 3, so the
// table's rows differ only in outcome, time and take-off. Positive metres mean an early take-off
// and negative ones a late one. Fences that were not jumped are built directly from their number
// and rely on the defaults.
FenceResult Jumped(FenceResult::Outcome outcome, float at, bool tookOff, float metres, float seconds) {
    FenceResult f;
    f.number = 2;
    f.outcome = outcome;
    f.jumped = true;
    f.at = at;
    f.tookOff = tookOff;
    f.takeOffMetres = metres;
    f.takeOffSeconds = seconds;
    f.gear = 3;
    return f;
}

struct LineCase {
    const char* name;
    FenceResult fence;
    const char* line;
};
class FenceLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(FenceLine, ReadsAsTheReportShowsIt) { EXPECT_EQ(RoundSheetText::Line(GetParam().fence), GetParam().line); }

// The sign turns into a word, so -0.42 m reads "0.4 m late". An offset of 0.04 m would print as
// 0.0 and reads "on the point" instead. 61.25 s lies exactly between two tenths and has to go up,
// to 1:01.3.
INSTANTIATE_TEST_SUITE_P(
    Cases, FenceLine,
    ::testing::Values(
        LineCase{"Late", Jumped(FenceResult::Outcome::Clean, 9.8f, true, -0.42f, -0.0525f),
                 "fence 2  clean  take-off 0.4 m late (0.05 s)  0:09.8"},
        LineCase{"Early", Jumped(FenceResult::Outcome::Knocked, 61.25f, true, 2.36f, 0.3f),
                 "fence 2  knocked  take-off 2.4 m early (0.30 s)  1:01.3"},
        LineCase{"OnThePoint", Jumped(FenceResult::Outcome::Clean, 5.0f, true, 0.04f, 0.005f),
                 "fence 2  clean  take-off on the point  0:05.0"},
        LineCase{"RunThrough", Jumped(FenceResult::Outcome::Knocked, 12.0f, false, 0, 0),
                 "fence 2  knocked  no take-off  0:12.0"},
        // The round ended between the entry and its judgement.
        LineCase{"NotJudgedYet", Jumped(FenceResult::Outcome::NotJumped, 3.0f, true, -1.0f, -0.13f),
                 "fence 2  jumped  take-off 1.0 m late (0.13 s)  0:03.0"},
        LineCase{"NotJumped", FenceResult{.number = 7}, "fence 7  not jumped"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoundClock, RoundsToTenthsBeforeSplittingMinutes) {
    EXPECT_EQ(RoundSheetText::Clock(0), "0:00.0");
    EXPECT_EQ(RoundSheetText::Clock(9.84f), "0:09.8");
    // 59.96 s is 600 tenths once rounded, hence 1:00.0; splitting off the minutes first would give
    // 0:60.0. The negative time below is held at zero.
    EXPECT_EQ(RoundSheetText::Clock(59.96f), "1:00.0");
    EXPECT_EQ(RoundSheetText::Clock(600.04f), "10:00.0");
    EXPECT_EQ(RoundSheetText::Clock(-0.3f), "0:00.0");
}

TEST(RoundSheetCells, NotJumpedLeavesTakeOffAndTimeEmpty) {
    const auto cells = RoundSheetText::Cells(FenceResult{.number = 4});
    EXPECT_EQ(cells[RoundSheetText::Number], "4");
    EXPECT_EQ(cells[RoundSheetText::Outcome], "not jumped");
    EXPECT_EQ(cells[RoundSheetText::TakeOff], "");
    EXPECT_EQ(cells[RoundSheetText::Time], "");
}

}  // namespace
