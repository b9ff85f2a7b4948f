#pragma once
#include <vector>

#include "common/ride_selection.h"
#include "levelplay/level.h"
#include "levelplay/round_sheet.h"
#include "platform/objects.h"

class Hurdle;

// The referee of one ride: builds the selected course on the first frame, runs the countdown once
// the start button is pressed, holds the tallies that hurdles and pick-ups change, and ends the ride
// exactly once, as failed or complete.
class GameManager : public Component {
public:
    // The controller of the running ride; set during its set-up.
    static inline GameManager* instance = nullptr;
    // The selection made in the home scene; lasts while the app runs. The panels that write it
    // sit below the ride, so the two numbers live in RideSelection and are named here as well.
    static inline int& LevelNo = RideSelection::LevelNo;      // 1-based level within the chapter
    static inline int& ChapterNo = RideSelection::ChapterNo;  // 1 to 3

    Ref<GameObject> chapterUnlockedUI;
    // Chapter environments; chapter 2 rides in element 1, every other chapter in element 0.
    std::vector<Ref<GameObject>> chapters;
    // Indexed like the stable's horse and rider selections.
    std::vector<Ref<GameObject>> horses;
    std::vector<Ref<GameObject>> riders;
    // Element k - 1 is level k.
    std::vector<Level> levelsData;

    int remainingTime = 120;
    int penalties = 0;
    int collectedCash = 0;
    int hurdlesCrossed = 0;
    bool isGameOver = false;
    // A replay of the ended ride is playing (RideReplay): the course's cues follow it again.
    bool replaying = false;
    // The selected horse, once set up; the jump guide follows it.
    Ref<GameObject> rider;
    // Holds the ride's waypoint path.
    Ref<GameObject> waypoints;

    // This ride's result sheet, filled as the fences are jumped and judged; finished when the
    // result panel shows (the last judgement may come after the end).
    RoundSheet sheet;

    // The course is chosen by LevelNo alone.
    Level& currentLevel();
    // LevelNo + 10 * ChapterNo - 10: 1 to 30 across the three chapters.
    static int ProgressNumber();

    void StartTimer();
    void SecondDown();
    void SetLevelComplete();
    void SetLevelFalied();

    // Seconds of game time since the start button (0 before it).
    float RoundTime() const;
    // A hurdle of the course was entered as the target: its row of the sheet, with the horse's
    // last take-off if that was for this fence.
    void RecordJump(const Hurdle& hurdle);
    // The sheet as it stands, finished; the result panels call it as they show, and it offers the
    // sheet as the level's best round (BestRounds). Once a ride.
    const RoundSheet& FinishSheet();

    void Start() override;
    void OnDestroy() override;

    // The countdown has been started (the ride is under way, or was).
    bool timerStarted() const { return timerStarted_; }
    // The ride ended complete (isGameOver tells that it ended).
    bool completed() const { return completed_; }

    static void ResetStatics() {
        instance = nullptr;
        RideSelection::ResetStatics();
    }

private:
    bool timerStarted_ = false;
    bool completed_ = false;
    void ShowTallies();
    // The ridden horse stops, and takes no more gears, jumps or steering.
    void HaltHorse();
    bool JudgementPending();
    // Fences of the course never entered: a penalty each, one dismay. Returns how many.
    int PenaliseFencesNotJumped();

    double startedAt_ = -1;  // game time of the start button; -1 before it
    float endedAt_ = 0;      // RoundTime when the ride ended
    int jumpsSeen_ = 0;      // the horse's jump count at the last fence entered
    bool lostRound_ = false;
};
