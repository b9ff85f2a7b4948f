#pragma once
// The main menu of the home scene: starts the music on its first frame and offers leaving the app,
// the developer's other games, the privacy policy and sharing the game through the share sheet.
#include "platform/coroutine.h"
#include "platform/objects.h"

class Home : public Component {
public:
    void Quit();
    void MoreGames();
    void PrivacyPolicy();
    // Starts the share sequence and returns at once.
    void ShareGame();

    void Start() override;

private:
    Routine ShareAndroidText();
};
