#pragma once
// The ghost: on a level already won, a see-through horse rides the level's best clean round in
// step with this ride, from the start button on. It has no collider, so it touches no fence, bar,
// pick-up or trigger. At each fence the ride display shows this ride's time there minus the
// ghost's ("−0.8 s": ahead of it). The "ghost" setting turns it off.
#include <optional>
#include <string>

#include "levelplay/ride_recording.h"
#include "levelplay/round_playback.h"
#include "platform/objects.h"

class Locomotion;
class Text;

class GhostRider : public Component {
public:
    // The ghost's horse, inactive until it rides; carries a Locomotion and nothing that collides.
    Ref<GameObject> horse;
    Ref<Text> splitLabel;
    float opacity = 0.5f;
    float splitSeconds = 3.0f;

    // "−0.8 s", "+1.2 s", "0.0 s": the difference in seconds, to a tenth, with a true minus sign.
    static std::string SplitText(float seconds);

    bool riding() const { return state_ == State::Riding; }
    // The round it rides, once found.
    const RideRecording* round() const { return round_ ? &*round_ : nullptr; }

    void FixedUpdate() override;
    void Update() override;

private:
    enum class State { Looking, Waiting, Riding, Done };
    void Look();
    void Fade();

    State state_ = State::Looking;
    std::optional<RideRecording> round_;
    RoundPlayback playback_;
    Ref<Locomotion> legs_;
    int splitsShown_ = 0;
    float splitLeft_ = 0;
};
