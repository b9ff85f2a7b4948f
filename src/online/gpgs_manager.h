#pragma once
// The game's gateway to the online leaderboard, and the component of the leaderboard panel.
//
// The static operations work without a panel in the scene. On the panel, the component blanks its
// rows on its first frame and, every time the panel is shown while a player is signed in, loads
// the top ten all-time public scores and the profiles of their players into the rows, addressed by
// rank (row i shows rank i + 1), and the player's own name and score into the two labels.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gameservices.h"
#include "platform/objects.h"

class Text;
class ScoreItem;

using ServerResponse = std::function<void(bool success)>;

class GPGSManager : public Component {
public:
    // Shown for a score whose player has no profile among those loaded, and in the own-score label
    // when the page holds no score of the player's.
    static constexpr const char* kUnknownPlayer = "Unknown player";
    static constexpr const char* kNoOwnScore = "No score yet";
    static constexpr int kRows = 10;

    Ref<Text> yourIdLabel;
    Ref<Text> yourScoreLabel;
    // In rank order; at least kRows.
    std::vector<Ref<ScoreItem>> scoreItems;

    // Asks the installed game-services client every time; false when there is none.
    static bool isAuthenticated();
    // Signs in to the installed game-services client, so that scores are really posted. Does
    // nothing while a player is signed in or when there is no client.
    static void SignIn();
    // Not signed in: response(false) at once, inside this call, and no request. Otherwise the score
    // is reported and response gets the client's success flag when the client answers.
    static void PostScore(int score, ServerResponse response);

    // Asks for the page; a page whose status is Success fills the panel, any other leaves it as it is.
    void LoadScores();
    void LoadUsersAndDisplay(LeaderboardScoreData data);
    // The first profile whose id is exactly userID.
    static std::optional<UserProfile> FindUser(const std::vector<UserProfile>& users, const std::string& userID);

    void Start() override;
    void OnEnable() override;

private:
    static void OnSignInResult(bool success, ResponseStatus status);
    void Display(const LeaderboardScoreData& data, const std::vector<UserProfile>& users);
    // Where the sign-in result handler's lines say they come from.
    static constexpr const char* kSignInOrigin = "leaderboard sign-in";
};
