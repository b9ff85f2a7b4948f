#include "app/human_rider.h"

#include <algorithm>
#include <cmath>

#include "app/autopilot.h"
#include "levelplay/game_manager.h"
#include "levelplay/navigation_guide.h"
#include "platform/clock.h"
#include "platform/horse.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "platform/ui.h"

namespace {
// A key is not pressed and let go again faster than this.
constexpr float kKeyGap = 0.1f;
// Steering: a key goes down past kSteerOn degrees off the line and comes up inside kSteerOff.
constexpr float kSteerOn = 5.0f;
constexpr float kSteerOff = 2.0f;
// The last stretch before a take-off, ridden in one gear, as a rider would.
constexpr float kCommit = 10.0f;
// Sights kept, seconds.
constexpr float kMemory = 2.0f;

float Yaw(Vector3 f) { return std::atan2(f.x, f.z) * Mathf::Rad2Deg; }
}  // namespace

void HumanRider::Start() {
    input = InputSystem::current();
    dice.seed(seed);
    if (Scene* scene = SceneManager::activeScene()) startButton = scene->Find("StartButton");
    wantedGear = cruiseGear;
    steerDelay = Reaction();
}

float HumanRider::Reaction() {
    std::uniform_real_distribution<float> d(reactionMin, reactionMax);
    return d(dice) * reactionScale;
}

float HumanRider::Gauss(float spread) {
    std::normal_distribution<float> d(0.0f, spread);
    return std::clamp(d(dice), -2.5f * spread, 2.5f * spread);
}

const HumanRider::Sight& HumanRider::SeenAgo(float delay) const {
    const float when = sights.back().time - delay;
    for (auto it = sights.rbegin(); it != sights.rend(); ++it)
        if (it->time <= when) return *it;
    return sights.front();
}

void HumanRider::Hold(KeyCode key, bool down) {
    bool& h = held[static_cast<int>(key)];
    if (h == down) return;
    h = down;
    if (down) input->QueueKeyDown(key);
    else input->QueueKeyUp(key);
}

void HumanRider::Tap(KeyCode key) {
    Hold(key, true);
    tapped = key;
}

void HumanRider::ReleaseAll() {
    for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k) Hold(static_cast<KeyCode>(k), false);
    steerKey = 0;
}

void HumanRider::Update() {
    if (!input) return;
    if (tapped != KeyCode::None) {
        Hold(tapped, false);
        tapped = KeyCode::None;
        return;  // one key event a frame, as fingers go
    }
    const float now = Time::time();

    if (startButton && startButton->activeInHierarchy()) {
        if (startSeen < 0) {
            startSeen = now;
            startAt = now + Reaction() + 0.3f;  // a moment to read the screen first
        }
        if (now >= startAt) Tap(KeyCode::Return);
        return;
    }
    if (!horse && GameManager::instance && GameManager::instance->rider) {
        horse = GameManager::instance->rider;
        locomotion = horse->GetComponent<Locomotion>();
        lastYaw = Yaw(horse->transform().forward());
    }
    if (!horse || !locomotion) return;
    if (GameManager::instance && GameManager::instance->isGameOver) {
        ReleaseAll();
        return;
    }
    NavigationGuide* guide = NavigationGuide::Instance;
    GameObject* target = guide ? guide->currentHurdle.get() : nullptr;

    // What the screen shows now; the rider acts on it a reaction later.
    Sight s;
    s.time = now;
    s.position = horse->transform().position();
    s.forward = horse->transform().forward();
    const float yaw = Yaw(s.forward);
    const float dt = Time::deltaTime();
    s.yawRate = dt > 0 ? Mathf::DeltaAngle(lastYaw, yaw) / dt : 0.0f;
    lastYaw = yaw;
    s.speed = locomotion->speed();
    s.airborne = locomotion->isAirborne();
    s.gear = locomotion->currentSpeedIndex();
    s.green = guide && guide->jumpIndicator && guide->jumpIndicator->color == Color::green();
    s.target = target;
    sights.push_back(s);
    while (sights.size() > 2 && sights.front().time < now - kMemory) sights.pop_front();
    if (!target) {
        ReleaseAll();
        return;
    }

    const Transform& hurdle = target->transform();
    if (aimedAt != target) {
        aimedAt = target;
        std::uniform_real_distribution<float> d(-aimError, aimError);
        aimBias = d(dice);
    }

    // The jump: Space a reaction after the ring was seen turning green, early or late by a little.
    if (s.green && !lastGreen && target != greenFor && !line.HasJumped(target)) {
        greenFor = target;
        jumpAt = now + Reaction() + Gauss(timingError);
    }
    lastGreen = s.green;
    const float approach = Autopilot::ApproachDistance(s.gear);
    if (jumpAt >= 0 && now >= jumpAt) {
        jumpAt = -1;
        line.Jumped(target);
        Tap(KeyCode::Space);
        return;
    }

    const Sight& seen = SeenAgo(steerDelay);
    Steer(seen, hurdle, approach, now);

    // A late jump when the fence is right there and the ring never showed green.
    const float along = RidingLine::Along(hurdle, seen.position);
    const float across = RidingLine::Across(hurdle, seen.position);
    if (!line.HasJumped(target) && jumpAt < 0 && !seen.airborne && along > 0 && along < approach &&
        std::fabs(across) < 1.5f && seen.target == target) {
        line.Jumped(target);
        Tap(KeyCode::Space);
        return;
    }

    // Gears, as a rider collects the horse for a turn and rides on once it points the right way,
    // but leaves the stride alone on the last strides before a jump.
    const float turn = RidingLine::TurnTo(seen.forward, line.Direction(hurdle, seen.position, seen.airborne, approach));
    const bool committed = along > 0 && along < approach + kCommit && std::fabs(across) < 2.0f;
    if (!committed) {
        if (std::fabs(turn) > 35.0f) wantedGear = turnGear;
        else if (std::fabs(turn) < 12.0f) wantedGear = cruiseGear;
    }
    // The gear on the ride display, read as it changes.
    if (now >= nextGearAt && !seen.airborne && !committed && s.gear != wantedGear) {
        Tap(s.gear < wantedGear ? KeyCode::W : KeyCode::S);
        nextGearAt = now + Reaction();
    }
}

void HumanRider::Steer(const Sight& seen, const Transform& hurdle, float approach, float now) {
    if (seen.airborne) {
        if (steerKey != 0 && now >= nextSteerAt) {
            Hold(steerKey < 0 ? KeyCode::LeftArrow : KeyCode::RightArrow, false);
            steerKey = 0;
        }
        return;
    }
    // A rider looks ahead: where the horse will be, and where it will point, by the time the hands
    // act on what the eyes saw.
    const float ahead = steerDelay + 0.2f;
    const Vector3 position = seen.position + seen.forward * (seen.speed * ahead);
    const Vector3 forward = Quaternion::Euler(0, seen.yawRate * ahead, 0) * seen.forward;
    RidingLine guess = line;
    const float error = RidingLine::TurnTo(forward, guess.Direction(hurdle, position, seen.airborne, approach)) + aimBias;

    int want = steerKey;
    if (steerKey == 0) {
        if (error > kSteerOn) want = 1;
        else if (error < -kSteerOn) want = -1;
    } else if (steerKey > 0 ? error < kSteerOff : error > -kSteerOff) {
        want = 0;
    }
    if (want == steerKey || now < nextSteerAt) return;
    if (steerKey != 0) Hold(steerKey < 0 ? KeyCode::LeftArrow : KeyCode::RightArrow, false);
    if (want != 0) Hold(want < 0 ? KeyCode::LeftArrow : KeyCode::RightArrow, true);
    steerKey = want;
    nextSteerAt = now + kKeyGap;
    steerDelay = Reaction();
}
