#pragma once
#include <string>

#include "platform/objects.h"

class Text;
class LevelCompleteUI;
class LevelFailUI;

// The in-ride overlay: cash, penalties, hurdles and time left, the two result panels, and the
// buttons of the ride. The level controller pushes the tallies in; the display never reads them.
class GameUI : public Component {
public:
    // The ride display of the running ride.
    static inline GameUI* instance = nullptr;

    Ref<Text> cashLabel;
    Ref<Text> penaltiesLabel;
    Ref<Text> hurdlesLabel;
    Ref<Text> timeLabel;
    Ref<LevelCompleteUI> levelCompleteUI;
    Ref<LevelFailUI> levelFailUI;
    Ref<GameObject> pauseUI;
    // The ridden horse's gear; and a line that shows once the ride has started, until the first
    // gear change sets the horse going.
    Ref<Text> gearLabel;
    Ref<Text> promptLabel;
    // Hidden while the pause panel is up, so that only the panel's buttons show.
    Ref<GameObject> startButton;

    // "0" + whole minutes + ":" + two-digit seconds; the leading "0" stays with any minute count.
    static std::string TimeText(int seconds);
    // "Halt", "Walk", "Trot", "Canter", "Gallop" for gears 0 to 4.
    static std::string GearText(int gear);

    void UpdateInfo(int cash, int penalties, int hurdles, int time);
    void ShowLevelCompleteUI();
    void ShowLevelFailedUI();
    void Home();
    void Next();
    void Restart();
    // Sound stops at once; time stops half a second later. A ride that has ended is not paused.
    void PauseGame();
    void ResumeGame();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void ResetStatics() { instance = nullptr; }

private:
    void FreezeTime();
    bool startHidden = false;
    int shownGear = -1;
    bool goneOn = false;  // the horse has had its first gear change
};
