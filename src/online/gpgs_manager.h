#pragma once
// The game's gateway to the online leaderboard. The static operations work without a panel in the
// scene; the leaderboard panel's own behaviour is still to come.
#include <functional>

#include "platform/gameservices.h"
#include "platform/objects.h"

using ServerResponse = std::function<void(bool success)>;

class GPGSManager : public Component {
public:
    // Asks the installed game-services client every time; false when there is none.
    static bool isAuthenticated();
    // Signs in to the installed game-services client, so that scores are really posted. Does
    // nothing while a player is signed in or when there is no client.
    static void SignIn();
    // Not signed in: response(false) at once, inside this call, and no request. Otherwise the score
    // is reported and response gets the client's success flag when the client answers.
    static void PostScore(int score, ServerResponse response);

private:
    static void OnSignInResult(bool success, ResponseStatus status);
};
