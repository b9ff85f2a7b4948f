// The leaderboard panel: rows by rank, the player's labels, statuses, answers out of order.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "online/gpgs_ids.h"
#include "online/gpgs_manager.h"
#include "online/score_item.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/services/scripted_game_services.h"
#include "platform/ui_build.h"
#include "platform/ui_canvas.h"
#include "scenes/home/leaderboard_panel.h"
#include "shell/game_config.h"

namespace fs = std::filesystem;

namespace {

// Builds the leaderboard panel on a canvas, feeds it pages through a game services client and
// reads the label texts back. Showing the panel leads to a score request, and a successful page
// leads to a request for the players' profiles, whose names fill the rows. Both answers need
// frames and polls to arrive, so tests step the runtime and the client together. Rows count from 0
// and ranks from 1. The last test replaces the scripted client with the local board, which keeps
// its scores in a directory.
ScoreEntry Entry(const std::string& user, int rank, int64_t value) {
    return ScoreEntry{user, rank, value, std::to_string(value)};
}

class LeaderboardPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        GameConfig::ResetToDefaults();
        GameServices::Install(&client);
        client.SetDisplayName("Me");
        Canvas* canvas = UiBuild::Canvas("Canvas");
        panel = BuildLeaderboardPanel(canvas);
    }
    // Runs before the fixture's members are destroyed, so the global client pointer is cleared
    // while the client still exists.
    void TearDown() override {
        GameServices::Install(nullptr);
        Log::SetEchoToStderr(true);
    }
    // One frame, then the client's answers that are due (the game polls it once a frame).
    void Frame() {
        rt.Frame(0.02);
        GameServices::Installed()->Poll();
    }
    // Several frames are needed because the profile request can only follow the answer to the
    // score request.
    void Show() {
        panel.root->SetActive(true);
        for (int i = 0; i < 4; ++i) Frame();
    }
    void Hide() { panel.root->SetActive(false); }
    std::string Name(int row) const { return panel.manager->scoreItems[static_cast<size_t>(row)]->nameLabel->text; }
    std::string Score(int row) const { return panel.manager->scoreItems[static_cast<size_t>(row)]->scoreLabel->text; }
    std::string YourId() const { return panel.manager->yourIdLabel->text; }
    std::string YourScore() const { return panel.manager->yourScoreLabel->text; }

    // Members are destroyed in reverse order, so the runtime, declared first, outlives the client,
    // the panel handles and the log capture.
    Runtime rt;
    ScriptedGameServices client;
    LeaderboardPanel panel;
    LogCapture log;
};

TEST_F(LeaderboardPanelTest, RowsAreAddressedByRank) {
    client.SetAuthenticated(true);
    std::vector<ScoreEntry> ten;
    std::vector<UserProfile> profiles;
    for (int r = 10; r >= 1; --r) {  // page order is not row order: ranks decide
        // The value falls as the rank number grows: rank 1 holds 999 and rank 10 holds 990, so a
        // row filled in page order would show the wrong score.
        ten.push_back(Entry("id" + std::to_string(r), r, 1000 - r));
        profiles.push_back({"id" + std::to_string(r), "Rider " + std::to_string(r)});
    }
    client.SetPage(ResponseStatus::Success, ten, Entry("id4", 4, 996));
    client.SetProfiles(profiles);
    Show();

    ASSERT_EQ(client.loadScoresCalls().size(), 1u);
    const auto& call = client.loadScoresCalls()[0];
    EXPECT_EQ(call.leaderboardId, GPGSIds::leaderboard_high_score());
    EXPECT_EQ(call.start, LeaderboardStart::TopScores);
    EXPECT_EQ(call.rowCount, 10);
    EXPECT_EQ(call.collection, LeaderboardCollection::Public);
    EXPECT_EQ(call.timeSpan, LeaderboardTimeSpan::AllTime);
    ASSERT_EQ(client.loadUsersCalls().size(), 1u);
    EXPECT_EQ(client.loadUsersCalls()[0].front(), "id10") << "profiles are asked in page order";

    EXPECT_EQ(Name(0), "Rider 1");
    EXPECT_EQ(Score(0), "999");
    EXPECT_EQ(Name(9), "Rider 10");
    EXPECT_EQ(Score(9), "990");
    EXPECT_EQ(YourId(), "Me");
    EXPECT_EQ(YourScore(), "996");
    EXPECT_TRUE(log.Contains("Leaderboard '" + GPGSIds::leaderboard_high_score() + "' Success"));
}

TEST_F(LeaderboardPanelTest, ShortPagesSharedRanksMissingProfilesAndNoOwnScore) {
    client.SetAuthenticated(true);
    // Ranks 3 and 3 both map to row 2, where "d" overwrites "c" because it comes later in the
    // page. Nothing has rank 4, so row 3 stays blank. No own entry is passed, which brings up the
    // no-score text.
    client.SetPage(ResponseStatus::Success,
                   {Entry("a", 1, 900), Entry("b", 2, 800), Entry("c", 3, 700), Entry("d", 3, 700), Entry("x", 42, 1)});
    client.SetProfiles({{"a", "Anna"}, {"b", "Ben"}, {"c", "Cleo"}});  // "d" has no profile
    Show();
    EXPECT_EQ(Name(0), "Anna");
    EXPECT_EQ(Name(1), "Ben");
    EXPECT_EQ(Name(2), GPGSManager::kUnknownPlayer) << "the later score of rank 3 remains";
    EXPECT_EQ(Score(2), "700");
    for (int row = 3; row < 10; ++row) {
        EXPECT_EQ(Name(row), "") << row;  // blank since the first frame; rank 42 has no row
        EXPECT_EQ(Score(row), "") << row;
    }
    EXPECT_EQ(YourId(), "Me");
    EXPECT_EQ(YourScore(), GPGSManager::kNoOwnScore);

    // A later, shorter page leaves the rows it does not reach as they were.
    client.SetPage(ResponseStatus::Success, {Entry("b", 1, 950)});
    // The panel asks again only after being hidden and shown. Row 0 then takes the new entry while
    // row 1 keeps the old one, so Ben stands in both.
    Hide();
    Show();
    EXPECT_EQ(Name(0), "Ben");
    EXPECT_EQ(Score(0), "950");
    EXPECT_EQ(Name(1), "Ben");
    EXPECT_EQ(Score(1), "800");
}

TEST_F(LeaderboardPanelTest, APageThatIsNotASuccessChangesNothing) {
    client.SetAuthenticated(true);
    client.SetPage(ResponseStatus::Success, {Entry("a", 1, 900)}, Entry("a", 1, 900));
    client.SetProfiles({{"a", "Anna"}});
    Show();
    // SuccessWithStale is in the list on purpose: only a plain Success may touch the labels. Each
    // page carries a rank 1 entry and an own score of 5, which would replace Anna's 900 if it were
    // accepted.
    for (ResponseStatus status : {ResponseStatus::SuccessWithStale, ResponseStatus::NetworkError,
                                  ResponseStatus::NotAuthorized, ResponseStatus::Timeout}) {
        SCOPED_TRACE(ToString(status));
        client.SetPage(status, {Entry("z", 1, 5)}, Entry("z", 1, 5));
        log.Clear();
        Hide();
        Show();
        EXPECT_EQ(Name(0), "Anna");
        EXPECT_EQ(Score(0), "900");
        EXPECT_EQ(YourScore(), "900");
        EXPECT_TRUE(log.Contains(ToString(status))) << "the page is still logged";
    }
    // The one call belongs to the first, successful page; rejected pages ask for no profiles.
    EXPECT_EQ(client.loadUsersCalls().size(), 1u);
}

TEST_F(LeaderboardPanelTest, SignedOutAsksNothingAndLeavesTheScenesLabels) {
    client.SetPage(ResponseStatus::Success, {Entry("a", 1, 900)});
    // Set before any frame has run, so the blank name checked below proves that the panel cleared
    // it.
    panel.manager->scoreItems[0]->nameLabel->text = "placeholder";
    Show();
    EXPECT_TRUE(client.loadScoresCalls().empty());
    EXPECT_EQ(Name(0), "") << "the first frame blanks the rows";
    EXPECT_EQ(YourId(), "Not signed in");
    EXPECT_EQ(YourScore(), "");
}

TEST_F(LeaderboardPanelTest, TwoRequestsInFlightTheLaterAnswerDecides) {
    client.SetAuthenticated(true);
    client.SetProfiles({{"a", "Anna"}, {"b", "Ben"}});
    client.SetDelay(ScriptedGameServices::Operation::LoadScores, 5);
    client.SetPage(ResponseStatus::Success, {Entry("a", 1, 100)});
    panel.root->SetActive(true);
    // Lets the first request go out with the delay of 5 before the panel is hidden and the delay
    // changed for the second.
    Frame();
    Hide();
    client.SetDelay(ScriptedGameServices::Operation::LoadScores, 2);  // the second answer comes first
    client.SetPage(ResponseStatus::Success, {Entry("b", 1, 200)});
    panel.root->SetActive(true);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(client.loadScoresCalls().size(), 2u);
    // Each answer writes the rows as it arrives, whichever request it belongs to: Ben's page comes
    // first and Anna's, asked for earlier, then replaces it.
    EXPECT_EQ(Name(0), "Anna") << "the answer that arrived last is shown";
    EXPECT_EQ(Score(0), "100");
}

TEST_F(LeaderboardPanelTest, AnAnswerAfterThePanelIsGoneIsDropped) {
    client.SetAuthenticated(true);
    client.SetDelay(3);
    client.SetPage(ResponseStatus::Success, {Entry("a", 1, 100)});
    panel.root->SetActive(true);
    // One poll is too few for a delay of 3, so the answer is still pending when the panel is
    // destroyed.
    Frame();
    Object::Destroy(panel.root);
    for (int i = 0; i < 8; ++i) Frame();
    // The client did deliver its answer, and the missing profile request shows that the handling
    // stopped there.
    EXPECT_EQ(client.pendingCompletions(), 0);
    EXPECT_TRUE(client.loadUsersCalls().empty());
}

TEST(LeaderboardPanelLocal, TheLocalBoardListsEveryPlayerOfThisMachine) {
    Log::SetEchoToStderr(false);
    GameConfig::ResetToDefaults();
    // The process id keeps test runs going on at the same time out of each other's directory; a
    // leftover one is removed first.
    const fs::path dir = fs::temp_directory_path() / ("cr_board_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // This scope ends the runtime and the last board before their directory is deleted.
        Runtime rt;
        auto poll = [&](GameServicesClient& c) {
            for (int i = 0; i < 4; ++i) {
                rt.Frame(0.02);
                c.Poll();
            }
        };
        for (auto [name, cash] : {std::pair{"Alice", 1500}, std::pair{"Bob", 2500}}) {
            // Every player gets a new board object over the same directory, so scores can pass
            // from one to the next only through what is stored there.
            auto board = MakeLocalLeaderboard(dir, name);
            GameServices::Install(board.get());
            GPGSManager::SignIn();
            // The sign-in has to be answered before posting, since a signed-out post is refused at
            // once and nothing would be stored.
            poll(*board);
            GPGSManager::PostScore(cash, [](bool) {});
            poll(*board);
            // The board dies at the end of this pass, so it must be uninstalled first.
            GameServices::Install(nullptr);
        }
        auto board = MakeLocalLeaderboard(dir, "Alice");
        GameServices::Install(board.get());
        GPGSManager::SignIn();
        poll(*board);
        LeaderboardPanel panel = BuildLeaderboardPanel(UiBuild::Canvas("Canvas"));
        panel.root->SetActive(true);
        poll(*board);
        auto row = [&](int i) { return panel.manager->scoreItems[static_cast<size_t>(i)].get(); };
        // Bob posted second but has the higher score, so he comes first: the order follows the
        // value, not the time of posting.
        EXPECT_EQ(row(0)->nameLabel->text, "Bob");
        // Cash, read as the cash label reads it.
        EXPECT_EQ(row(0)->scoreLabel->text, "2,500");
        EXPECT_EQ(row(1)->nameLabel->text, "Alice");
        EXPECT_EQ(row(1)->scoreLabel->text, "1,500");
        EXPECT_EQ(panel.manager->yourIdLabel->text, "Alice");
        EXPECT_EQ(panel.manager->yourScoreLabel->text, "1,500");
        GameServices::Install(nullptr);
    }
    fs::remove_all(dir);
    Log::SetEchoToStderr(true);
}

}  // namespace
