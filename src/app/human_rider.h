#pragma once
// A simulated person at the keyboard, to show that a course can be won by hand. It knows what a
// player knows: the screen view of each frame (the fences and their boards, the guide's ring, the
// approach arrows, the ground track, the take-off line, the edge arrows and the ride display's
// labels, in screen pixels) and nothing of the world behind it. It judges angles and times from
// screen positions with a person's error, acts a reaction delay after what it saw, and can see a
// cue coming (the take-off line sliding down towards the horse) and time its jump to it. It acts
// through keys only: Return to start, W and S for the gears, Left and Right to steer, Space to
// jump, no key faster than a finger. Its delays and errors come from a generator seeded with
// `seed`, so a ride can be repeated.
#include <cstdint>
#include <deque>
#include <random>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/screen_view.h"

class HumanRider : public ScreenViewer {
public:
    uint32_t seed = 1;
    // Each reaction takes a delay drawn from this range, times reactionScale.
    float reactionMin = 0.18f;
    float reactionMax = 0.30f;
    float reactionScale = 1.0f;
    // A person's error in what is judged from the screen: angles and the time until a cue arrives
    // are off by about this fraction.
    float judgement = 0.10f;
    // No key goes down or up again sooner than this after its last change.
    float keyGap = 0.1f;
    int cruiseGear = 3;
    int turnGear = 2;
    // Where its keys go; the current input system when not set.
    InputSystem* input = nullptr;

    // What one screen view tells a rider.
    struct Percept {
        float time = 0;
        bool startShown = false;  // the Start button's label
        bool over = false;        // a result panel's title
        int gear = -1;            // from the ride display's gear label; -1 unread
        bool horse = false;
        float horseX = 0, groundY = 0;  // the horse's place, and where it stands on the ground
        float horizonY = 0;
        float focal = 1;  // pixels across the screen for one unit of the tangent of an angle
        // Heading to take, degrees right of the horse's, and whether anything showed it.
        bool aim = false;
        float aimAngle = 0;
        float bend = 0;     // degrees round to the ground track's farthest dash in sight
        int turnArrow = 0;  // -1 left, +1 right, 0 none
        bool hardTurn = false;  // the aim is the edge arrow's side, not a point seen
        // Which cue showed the way.
        enum Cue { kNone, kArrow, kTrack, kLine };
        Cue aimFrom = kNone;
        int ring = 0;       // 0 unseen, 1 red, 2 yellow, 3 green
        bool takeoff = false;
        float takeoffGap = 0;  // from the horse to the take-off line, in heights of the eye
    };
    static Percept Perceive(const ScreenView& view, float now);

    ~HumanRider() override;

    // One frame: the view as drawn at time `now`.
    void Look(const ScreenView& view, float now);
    bool Holds(KeyCode key) const { return held[static_cast<int>(key)]; }

protected:
    void See(const ScreenView& view) override { Look(view, Time::time()); }

private:
    float Reaction();
    float Gauss(float spread);
    const Percept& SeenAgo(float delay) const;
    // The rate of change of a percept's value per second, around the percept seen `delay` ago.
    template <class F>
    bool RateAgo(float delay, F value, float& rate) const;
    void Change(KeyCode key, bool down, float now);
    void Tap(KeyCode key, float now);
    void ReleaseAll(float now);
    void Steer(float now);
    // How long to hold a steering key to turn the horse by `degrees`, as far as a rider can tell.
    static float HoldFor(float degrees);
    void Jump(float now);
    void Gear(float now);

    std::mt19937 dice;
    bool seeded = false;
    std::deque<Percept> seen;

    bool held[static_cast<int>(KeyCode::Count)] = {};
    float changedAt[static_cast<int>(KeyCode::Count)] = {};
    KeyCode tapped = KeyCode::None;
    float tapUpAt = 0;
    float startAt = -1;
    float nextGearAt = 0;
    float steerDelay = 0.24f;
    int steerKey = 0;  // -1 Left, +1 Right, 0 none
    float releaseAt = 0;
    float nextPulseAt = 0;
    float aimBias = 0;   // this glance's error, a fraction of the angle
    float glanceAt = -1;
    // The jump: whether a take-off line is being watched, the error of this approach's judgement
    // of the time to it, and until when the horse is in the air (no steering, no gears).
    bool armed = false;
    float jumpDelay = 0.24f;
    float jumpBias = 0;
    float airborneUntil = -1;
    float greenSeenAt = -1;
};
