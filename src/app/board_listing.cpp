/*
 * Builds the leaderboard text by running the game frame by frame until each answer has arrived. It
 * waits for the sign-in, then for a page of ten rows, then for the names belonging to those rows.
 * A failure in the first two steps ends the listing with a line saying so, while missing names
 * only show as question marks.
 */
#include "app/board_listing.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "online/gpgs_ids.h"
#include "shell/game_config.h"

namespace {
// Applies to each wait separately, so the three waits in Show can add up to about 24 seconds.
constexpr auto kWait = std::chrono::seconds(8);

// Answers are delivered by the poll at the end of a frame, so waiting without frames would never
// finish. A condition that already holds returns true without running one. Each pass advances the
// game by 1/60 s but sleeps only 2 ms.
template <class Done>
bool RunUntil(GameSetup& game, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        game.Frame(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The widths are minimums counted in bytes, so a longer name pushes its score to the right.
std::string Row(const std::string& rank, const std::string& name, const std::string& score) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "  %4s  %-32s %12s\n", rank.c_str(), name.c_str(), score.c_str());
    return buf;
}
}  // namespace

std::string BoardListing::Show(GameSetup& game) {
    GameServicesClient* client = game.leaderboard();
    const std::string server = GameConfig::LeaderboardServer();
    std::string out = "Leaderboard " + GPGSIds::leaderboard_high_score() + ", all time, " +
                      (server.empty() ? "the embedded board of this machine" : "the shared board at " + server) + "\n";
    // Sign-in is only awaited here; GameSetup::Create starts it.
    if (!client || !RunUntil(game, [&] { return client->IsAuthenticated(); })) {
        return out + "  not signed in to the leaderboard\n";
    }
    std::optional<LeaderboardScoreData> page;
    client->LoadScores(GPGSIds::leaderboard_high_score(), LeaderboardStart::TopScores, 10, LeaderboardCollection::Public,
                       LeaderboardTimeSpan::AllTime, [&](LeaderboardScoreData d) { page = std::move(d); });
    if (!RunUntil(game, [&] { return page.has_value(); })) return out + "  no answer from the leaderboard\n";
    if (page->status != ResponseStatus::Success && page->status != ResponseStatus::SuccessWithStale) {
        return out + "  the leaderboard is unavailable (" + ToString(page->status) + ")\n";
    }
    if (page->status == ResponseStatus::SuccessWithStale) {
        out += "  (the service cannot be reached: this is the last page received)\n";
    }
    std::vector<std::string> ids;
    for (const ScoreEntry& e : page->scores) ids.push_back(e.userID);
    std::optional<std::vector<UserProfile>> users;
    client->LoadUsers(ids, [&](std::vector<UserProfile> u) { users = std::move(u); });
    // The result is ignored because a listing without names is still useful; nameOf then gives
    // "?".
    RunUntil(game, [&] { return users.has_value(); });
    auto nameOf = [&](const std::string& id) {
        if (users) {
            for (const UserProfile& u : *users) {
                if (u.id == id) return u.userName;
            }
        }
        return std::string("?");
    };
    if (page->scores.empty()) out += "  no scores yet\n";
    for (const ScoreEntry& e : page->scores) out += Row(std::to_string(e.rank) + ".", nameOf(e.userID), e.formattedValue);
    const std::string me = client->GetUserDisplayName();
    // The player's entry comes apart from the rows, so a rank of 57 can be shown under a top ten.
    if (page->playerScore) {
        out += "  you, " + me + ": rank " + std::to_string(page->playerScore->rank) + ", " + page->playerScore->formattedValue + "\n";
    } else {
        out += "  you, " + me + ": no score yet\n";
    }
    return out;
}
