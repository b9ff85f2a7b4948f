#pragma once
#include <optional>

#include "platform/math.h"
#include "platform/objects.h"

struct ApproachLine;
class Locomotion;

// Eases the ridden horse onto the next fence's approach line, as a driving game's steering assist
// does: while the horse heads roughly for the line (its heading within `engageWithin` degrees of a
// point of the line `lookAhead` nearer the fence than the horse), it adds steering towards that
// point through the locomotion's `assist`. It never steers against the player: when the player
// steers the other way it lets go at once, and steering the same way it only tops the player's
// steering up to its own. On unless the settings screen switched it off ("steering_help"), or
// `forThisRun` says otherwise for one run (the command line's --steering-help).
class SteeringHelp : public Component {
public:
    static inline std::optional<bool> forThisRun;

    float engageWithin = 30.0f;
    float lookAhead = 7.0f;
    // Steering for each degree off the point, and the most the help ever adds.
    float gain = 1.0f / 20.0f;
    float most = 0.6f;

    // The steering the help adds for a horse at `position` heading `forward`, with the player's own
    // steering `player` (-1 .. 1).
    float AssistFor(const ApproachLine& line, Vector3 position, Vector3 forward, float player) const;
    bool on() const { return on_; }

    void Start() override;
    void Update() override;
    void OnDisable() override;

    static void ResetStatics() { forThisRun.reset(); }

private:
    void Release();
    bool on_ = true;
    Ref<Locomotion> helped_;
};
