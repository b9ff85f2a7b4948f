// The result sheet of whole rides: what the ride report and the result panels list for every fence,
// the best round of a level kept beside the progress across a restart, and a damaged kept sheet set
// aside on its own without costing progress.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "app/ride_report.h"
#include "levelplay/best_rounds.h"
#include "levelplay/round_sheet_table.h"
#include "levelplay/round_sheet_text.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_input.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "progression/cash_bank.h"
#include "common/level_progress.h"
#include "common/stored_keys.h"
#include "scenes/game_scenes.h"
#include "support/game_fixture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Same contract as the helper in the ride tests, with the chapter fixed at 1: a failed ride is
// recorded and an empty sheet comes back.
RideResult RideOrFail(GameSetup& game, int level, RideOptions options = {}) {
    std::string error;
    auto r = RideReport::Ride(game, 1, level, options, error);
    EXPECT_TRUE(r) << error;
    return r.value_or(RideResult{});
}

// Lists the files in the folder whose names start with the given name and ".damaged-". Searching
// backwards from position 0 can only match at the very start, so this is a prefix test, and
// whatever follows the prefix is accepted.
std::vector<fs::path> SetAside(const fs::path& folder, const std::string& name) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(name + ".damaged-", 0) == 0) found.push_back(e.path());
    return found;
}

// Every test gets its own folder, which outlives the games that the test body opens on it.
class SheetRide : public ::testing::Test {
protected:
    SheetRide() { Log::SetEchoToStderr(false); }
    ~SheetRide() override { Log::SetEchoToStderr(true); }
    TempFolder data;
};

TEST_F(SheetRide, TheAutopilotsRoundListsEveryFenceOnThePanelAndInTheReport) {
    auto game = game_test::MakeGame(data.path());
    ASSERT_TRUE(game);
    const RideResult r = RideOrFail(*game, 1);
    ASSERT_TRUE(r.completed);
    // The sheet holds one entry for every hurdle of the course. This is asserted first, since an
    // empty sheet would let the loop below pass without checking anything.
    ASSERT_EQ(static_cast<int>(r.sheet.fences.size()), r.hurdles);
    const std::string report = RideReport::Format(r);
    float previous = 0;
    auto* table = game_test::FindPath("LevelCompletePanel/RoundSheet")->GetComponent<RoundSheetTable>();
    for (const FenceResult& f : r.sheet.fences) {
        SCOPED_TRACE("fence " + std::to_string(f.number));
        EXPECT_EQ(f.outcome, FenceResult::Outcome::Clean);
        // Asserted, because the take-off distance below means nothing for a fence without a
        // take-off.
        ASSERT_TRUE(f.tookOff);
        // The autopilot goes when the cue says so: inside the clean window, about a metre wide
        // either side of its middle at the canter.
        EXPECT_LT(std::fabs(f.takeOffMetres), 1.8f);
        // Strictly increasing times show that the fences are listed in the order they were ridden,
        // with no time left at zero.
        EXPECT_GT(f.at, previous);
        previous = f.at;
        // The indent and the line break are part of the search, so the text must end its row in
        // the report and not merely occur in it.
        EXPECT_NE(report.find("    " + RoundSheetText::Line(f) + "\n"), std::string::npos) << report;
        ASSERT_NE(table->Cell(f.number, RoundSheetText::Outcome), nullptr);
        EXPECT_EQ(table->Cell(f.number, RoundSheetText::Outcome)->text, "clean");
        EXPECT_EQ(table->Cell(f.number, RoundSheetText::Time)->text, RoundSheetText::Clock(f.at));
    }
    EXPECT_LE(previous, r.sheet.seconds);
    // Allows for the ride's time being counted more coarsely than the sheet's: with 18 taken, 17.2
    // seconds passes and 16.9 does not.
    EXPECT_GE(r.sheet.seconds, static_cast<float>(r.timeTaken) - 1.0f);
}

TEST_F(SheetRide, TheBestRoundKeepsItsSheetAcrossARestartAndALostOneDoesNotReplaceIt) {
    // Declared outside the scope so that it can be compared after the first game is gone.
    RoundSheet won;
    {
        auto game = game_test::MakeGame(data.path());
        ASSERT_TRUE(game);
        RideOptions never;
        never.jump = false;
        const RideResult lost = RideOrFail(*game, 1, never);
        ASSERT_FALSE(lost.completed);
        ASSERT_TRUE(BestRounds::Load(1)) << "with none kept, a lost round is the best so far";
        EXPECT_FALSE(BestRounds::Load(1)->completed);

        won = RideOrFail(*game, 1).sheet;
        ASSERT_TRUE(won.completed);
        // The order lost, won, lost matters: the first shows that any round beats none, the second
        // that a win replaces a loss, and the third that a loss does not replace a win.
        EXPECT_FALSE(RideOrFail(*game, 1, never).completed);
        ASSERT_TRUE(BestRounds::Load(1));
        EXPECT_EQ(*BestRounds::Load(1), won);
    }
    // The first game is already destroyed. Resetting the statics as well means the second can only
    // know the round from the data folder.
    ResetGameStatics();
    auto game = game_test::MakeGame(data.path());
    ASSERT_TRUE(game);
    ASSERT_TRUE(BestRounds::Load(1));
    EXPECT_EQ(*BestRounds::Load(1), won);
    EXPECT_FALSE(BestRounds::Load(2));
}

// Builds a sheet without riding, with fences three seconds apart: four fences are jumped at 3, 6,
// 9 and 12. Odd fences get a take-off, even ones a null pointer, and only fence 2 is judged with
// true, so one sheet covers several kinds of row.
RoundSheet ASheet(int fences, float seconds) {
    RoundSheet s;
    s.Begin(fences);
    const RoundSheet::TakeOff early{0.6f, 0.075f, 3};
    for (int i = 1; i <= fences; ++i) {
        s.Jumped(i, 3.0f * static_cast<float>(i), i % 2 ? &early : nullptr);
        s.Judged(i, i == 2);
    }
    s.Finish(true, seconds);
    return s;
}

// Values such as 17.6, 0.6 and 0.075 have no exact binary form, so the comparison fails if writing
// them out drops digits that are needed to read the same float back.
TEST(RoundSheetFile, ReadsBackToTheBit) {
    const RoundSheet sheet = ASheet(5, 17.6f);
    std::string error;
    const auto back = BestRounds::Parse(BestRounds::Serialise(sheet), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, sheet);
}

// One way of spoiling a file. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores. The function is a plain pointer, which a lambda converts to
// only if it captures nothing.
struct Damage {
    const char* name;
    void (*apply)(const fs::path& file);
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Opening for output truncates the file, so a shorter text leaves no old tail behind. The stream
// is a temporary, closed before the function returns.
void WriteAll(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class DamagedSheet : public SheetRide, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSheet, IsSetAsideAloneAndCostsNoProgress) {
    const RoundSheet kept = ASheet(4, 20.0f);
    {
        auto game = game_test::MakeGame(data.path());
        ASSERT_TRUE(game);
        // Progress that the damage must not touch. It is saved before the sheets are offered, and
        // checked after the restart.
        Store::SetInt(StoredKeys::kLevelsPlayed, 2);
        Store::SetInt(StoredKeys::kCash, 750);
        ASSERT_TRUE(Store::Save());
        ASSERT_TRUE(BestRounds::Offer(1, kept));
        ASSERT_TRUE(BestRounds::Offer(2, kept));
    }
    const fs::path file = BestRounds::FileOf(data.path(), 1);
    // The damage is done between the two games, when the first has closed and the second has yet
    // to read the file.
    GetParam().apply(file);

    ResetGameStatics();
    auto game = game_test::MakeGame(data.path());
    ASSERT_TRUE(game);
    EXPECT_FALSE(BestRounds::Load(1));
    EXPECT_FALSE(fs::exists(file));
    // Exactly one file: the damaged sheet is kept under a new name, and level 2's sheet is not
    // moved along with it.
    EXPECT_EQ(SetAside(data.path(), file.filename().string()).size(), 1u);
    EXPECT_EQ(LevelProgress::Won(), 2);
    EXPECT_EQ(CashBank::AccountBalance(), 750);
    ASSERT_TRUE(BestRounds::Load(2)) << "the other level's sheet is left alone";
    EXPECT_EQ(*BestRounds::Load(2), kept);
    // The next round of the level is kept afresh.
    EXPECT_TRUE(BestRounds::Offer(1, ASheet(4, 30.0f)));
    ASSERT_TRUE(BestRounds::Load(1));
    EXPECT_EQ(BestRounds::Load(1)->seconds, 30.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedSheet,
    ::testing::Values(
        Damage{"AFlippedByte",
               [](const fs::path& f) {
                   std::string t = ReadAll(f);
                   // "fence 3" is seven characters long, so this changes the second character
                   // after it. Flipping the lowest bit turns a digit into its neighbour, 8 into 9
                   // for instance, so the line can stay readable while its value is wrong. The
                   // kept sheet needs at least three fences for this.
                   t[t.find("fence 3") + 8] ^= 0x01;
                   WriteAll(f, t);
               }},
        Damage{"CutShort", [](const fs::path& f) { WriteAll(f, ReadAll(f).substr(0, 60)); }},
        Damage{"Empty", [](const fs::path& f) { WriteAll(f, ""); }},
        Damage{"Garbage", [](const fs::path& f) { WriteAll(f, std::string(40000, '\xff')); }},
        Damage{"AWrongCheckValue",
               [](const fs::path& f) {
                   std::string t = ReadAll(f);
                   // Everything before the last "check " is left as it was, so only the comparison
                   // with the check value can give this file away.
                   WriteAll(f, t.substr(0, t.rfind("check ")) + "check 00000000\n");
               }}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScreenSize {
    int width, height;
};
class SheetOnScreen : public SheetRide, public ::testing::WithParamInterface<ScreenSize> {};

// The longest shipped course, lost at its first fences: every row of the failed panel's table on
// screen in legible letters, clear of the panel's buttons and of the gear buttons still shown.
TEST_P(SheetOnScreen, TheLongestCoursesTableFitsTheScreenClearOfTheButtons) {
    auto game = game_test::MakeGame(data.path(), GetParam().width, GetParam().height);
    ASSERT_TRUE(game);
    // The number of courses doubles as the number of the last level, which is taken to be the
    // longest. The assertion on more than ten hurdles below guards the part of this that the
    // paging relies on.
    const int longest = static_cast<int>(game->data().courses.courses.size());
    RideOptions never;
    never.jump = false;
    const RideResult r = RideOrFail(*game, longest, never);
    ASSERT_FALSE(r.completed);
    GameObject* panel = game_test::FindPath("LevelFailPanel");
    ASSERT_TRUE(panel && panel->activeSelf());
    std::vector<Text*> labels;
    // The labels are collected while the first page shows, and measured at the end of the test
    // after paging has come back to it.
    game_test::FindPath("LevelFailPanel/RoundSheet")->GetComponentsInChildren<Text>(labels);
    auto* table = game_test::FindPath("LevelFailPanel/RoundSheet")->GetComponent<RoundSheetTable>();
    // Ten fences a page: the last ones on the next, a tap away, and back.
    ASSERT_GT(r.hurdles, 10);
    ASSERT_NE(table->pageHint(), nullptr);
    EXPECT_EQ(table->pageHint()->text, "1/2 >");
    // Cell returns null for a fence that is not on the page being shown.
    EXPECT_EQ(table->Cell(r.hurdles, RoundSheetText::Outcome), nullptr);
    ASSERT_NE(table->Cell(10, RoundSheetText::Outcome), nullptr);
    // The tap goes through the input queue, so the page turns only once the next frame has run.
    UiInput::TapOn(game->input, *table->gameObject()->GetComponent<RectTransform>());
    game->Frame(RideReport::kFrameTime);
    EXPECT_EQ(table->pageHint()->text, "2/2 >");
    ASSERT_NE(table->Cell(r.hurdles, RoundSheetText::Outcome), nullptr);
    EXPECT_EQ(table->Cell(r.hurdles, RoundSheetText::Outcome)->text, "not jumped");
    EXPECT_EQ(table->Cell(1, RoundSheetText::Outcome), nullptr);
    // Going on from the last page wraps round to the first.
    table->NextPage();
    ASSERT_NE(table->Cell(1, RoundSheetText::Outcome), nullptr);
    EXPECT_EQ(table->Cell(1, RoundSheetText::Outcome)->text, "knocked");
    // Words without seconds ("no take-off", "on the point") run on over the empty seconds cell
    // instead of wrapping onto the row below.
    EXPECT_EQ(table->Cell(1, RoundSheetText::TakeOffSeconds)->text, "");
    // The take-off cell must reach the right edge of the empty seconds cell beside it, give or
    // take half a pixel for rounding.
    EXPECT_GE(table->Cell(1, RoundSheetText::TakeOff)->rectTransform()->screenRect().xMax(),
              table->Cell(1, RoundSheetText::TakeOffSeconds)->rectTransform()->screenRect().xMax() - 0.5f);
    const float scale = panel->GetComponent<RectTransform>()->canvas()->scaleFactor();
    std::vector<Button*> buttons;
    panel->GetComponentsInChildren<Button>(buttons);
    ASSERT_FALSE(buttons.empty());
    std::vector<Text*> values;
    for (const char* name : {"YourPenalties", "AllowedPenalties", "YourPenaltiesCaption", "Reason"})
        values.push_back(game_test::FindPath(std::string("LevelFailPanel/") + name)->GetComponent<Text>());
    // Strict comparisons, so rectangles that only share an edge do not count as overlapping: 0 to
    // 10 and 10 to 20 are clear of each other.
    const auto overlap = [](Rect a, Rect b) {
        return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
    };
    for (Text* t : labels) {
        const Rect at = t->rectTransform()->screenRect();
        SCOPED_TRACE(t->gameObject()->name() + " \"" + t->text + "\"");
        // Font sizes are in canvas units and the scale turns them into screen pixels: size 28 at a
        // scale of 0.5 gives 14 and just passes.
        EXPECT_GE(static_cast<float>(t->fontSize) * scale, 14.0f) << "the ride's smallest legible letters";
        EXPECT_GE(at.xMin(), 0);
        EXPECT_GE(at.yMin(), 0);
        EXPECT_LE(at.xMax(), static_cast<float>(GetParam().width));
        EXPECT_LE(at.yMax(), static_cast<float>(GetParam().height));
        // The table is itself tapped to turn the page, so it can be among the panel's buttons. It
        // is left out because its own labels lie on it.
        for (Button* b : buttons)
            if (b->gameObject() != table->gameObject())
                EXPECT_FALSE(overlap(at, b->GetComponent<RectTransform>()->screenRect()));
        for (Text* v : values) EXPECT_FALSE(overlap(at, v->rectTransform()->screenRect()));
    }
}

// The "x" joins the two numbers into a name such as 844x390, which GoogleTest accepts because it
// has no punctuation.
INSTANTIATE_TEST_SUITE_P(Sizes, SheetOnScreen, ::testing::Values(ScreenSize{844, 390}, ScreenSize{1280, 720}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
