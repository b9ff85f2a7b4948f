#pragma once
// The replay of the round just ridden, from the result panel: the ride's horse rides the recorded
// path again, step by step, with the ride's camera behind it; the knocked bars fall at the steps
// they fell, the jump guide moves on at each fence as it did, and the display counts as it
// counted. The horse touches nothing while it replays. Pause, skip to the next fence, or close,
// which brings the result panel back as it was.
#include <vector>

#include "levelplay/ride_recording.h"
#include "levelplay/round_playback.h"
#include "platform/math.h"
#include "platform/objects.h"

class Locomotion;
class Rigidbody;
class Text;

class RideReplay : public Component {
public:
    // The replay's own controls, shown while it plays.
    Ref<GameObject> controls;
    // The riding controls, out of the way while a replay plays.
    Ref<GameObject> ridingControls;
    Ref<Text> clockLabel;
    Ref<Text> pauseLabel;
    // How far before a fence a skip lands, in seconds.
    float skipLead = 1.5f;

    void Play();
    void TogglePause();
    void Skip();
    void Close();

    bool playing() const { return playing_; }
    bool paused() const { return paused_; }
    // The step of the pose shown last.
    int step() const { return playback_.step(); }

    void FixedUpdate() override;
    void Update() override;

private:
    struct Bar {
        Ref<Rigidbody> body;
        Vector3 restPosition;
        Quaternion restRotation;
        int fence, bar;
    };
    void StepOnce();
    void Apply(const RideRecording::Event& e);
    void ShowTallies();
    void LearnBars();
    void RestoreBars();

    RideRecording round_;
    RoundPlayback playback_;
    Ref<Locomotion> horse_;
    Ref<GameObject> hiddenPanel_;
    bool hidControls_ = false;
    // Where the guide pointed when the ride ended; it points there again after a replay.
    Ref<GameObject> hiddenTarget_;
    std::vector<Bar> bars_;
    bool barsKnown_ = false;
    bool playing_ = false;
    bool paused_ = false;
    int cash_ = 0, penalties_ = 0, judged_ = 0;
    int shownTenths_ = -1;
};
