#include "app/human_rider.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {
// Percepts kept, seconds.
constexpr float kMemory = 2.0f;
// How far ahead a rider looks along the way to ride: this fraction of the screen height between
// the horse's feet and the horizon.
constexpr float kLookAhead = 0.35f;
// Steering: the way must lie this many degrees off the heading before a hand corrects it.
constexpr float kSteerOn = 3.0f;
// A key held for a turn stays down while the way lies more than this many degrees off to its side.
constexpr float kKeepOn = 10.0f;
// The turn taken while an edge arrow shows, degrees.
constexpr float kHardTurn = 40.0f;
// A track bending further round than this, by its farthest dash in sight, is ridden at the turning gear.
constexpr float kSharpBend = 25.0f;
// The line to a fence lying further off the heading than this is met from the side, at the turning gear.
constexpr float kSideOn = 15.0f;
// Which dash of the ground track is aimed at: this many beyond the nearest in sight.
constexpr size_t kTrackAhead = 4;
// A turn asked for with the keys builds over about this long: a rider steers for where the way
// will be once it has.
constexpr float kTurnBuilds = 0.5f;
constexpr float kTurnEarly = 16.0f;
// The picture turns after the horse, about this late: a way drifting across the screen means the
// horse already points further round than the picture shows.
constexpr float kViewLags = 0.5f;
constexpr float kTurnRate = 65.0f;
// A take-off line this far beyond the horse (in heights of the eye above the ground) is a new
// approach to watch; inside kSettledGap the stride is left alone.
constexpr float kArmGap = 0.6f;
constexpr float kSettledGap = 3.0f;
// Once in the air, the horse goes where it goes for about this long.
constexpr float kAirborne = 0.9f;
// A rate of change is read over this much time.
constexpr float kRateSpan = 0.15f;
constexpr float kPi = 3.14159265f;

constexpr std::string_view kGears[] = {"Halt", "Walk", "Trot", "Canter", "Gallop"};

int RingColour(Color c) {
    if (c.g > 0.6f && c.r < 0.5f) return 3;
    if (c.r > 0.6f && c.g > 0.6f) return 2;
    if (c.r > 0.6f && c.g < 0.5f) return 1;
    return 0;
}

float DistanceToRect(Vector2 p, const Rect& r) {
    const float dx = std::max({r.xMin() - p.x, 0.0f, p.x - r.xMax()});
    const float dy = std::max({r.yMin() - p.y, 0.0f, p.y - r.yMax()});
    return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

HumanRider::Percept HumanRider::Perceive(const ScreenView& view, float now) {
    Percept p;
    p.time = now;
    for (const ScreenItem& i : view.items) {
        if (i.kind != ScreenItem::Kind::Label) continue;
        if (i.text == "Start") p.startShown = true;
        if (i.text == "Level complete" || i.text == "Level failed") p.over = true;
        for (size_t g = 0; g < std::size(kGears); ++g)
            if (i.text == kGears[g]) p.gear = static_cast<int>(g);
    }
    if (!view.hasCamera) return p;
    p.horizonY = view.horizonY;
    p.focal = 0.5f * static_cast<float>(view.height) / std::tan(0.5f * view.fieldOfView * kPi / 180.0f);
    p.horseX = 0.5f * static_cast<float>(view.width);
    p.groundY = 0.2f * static_cast<float>(view.height);
    if (const ScreenItem* horse = view.Find("horse")) {
        p.horse = true;
        p.horseX = horse->rect.center().x;
        p.groundY = horse->rect.yMin();
    }
    if (const ScreenItem* shadow = view.Find("horse shadow")) p.groundY = shadow->rect.center().y;
    if (const ScreenItem* ring = view.Find("ring")) p.ring = RingColour(ring->color);
    for (const ScreenItem* arrow : view.FindAll("turn arrow")) p.turnArrow += arrow->text == "left" ? -1 : arrow->text == "right" ? 1 : 0;
    p.turnArrow = std::clamp(p.turnArrow, -1, 1);

    const ScreenItem* takeoff = view.Find("take-off line");
    if (takeoff) {
        // How far the line lies beyond the horse, from how far each stands below the horizon on
        // the flat ground: in heights of the eye above it, so that it shrinks evenly at an even pace.
        const float lineBelow = p.horizonY - takeoff->rect.center().y, horseBelow = p.horizonY - p.groundY;
        if (lineBelow > 1.0f && horseBelow > 1.0f) {
            p.takeoff = true;
            p.takeoffGap = p.focal / lineBelow - p.focal / horseBelow;
        }
    }
    // The way on screen: points of the next fence's line (the fence, the take-off line, the arrows
    // on the ground), all in front of the horse.
    const ScreenItem* arrows = view.Find("approach arrows");
    const ScreenItem* fence = nullptr;
    const ScreenItem* board = view.Find("next fence board");
    Vector2 near{};
    bool nearKnown = false;
    if (board) near = board->rect.center(), nearKnown = true;
    else if (takeoff) near = takeoff->rect.center(), nearKnown = true;
    else if (arrows) near = arrows->rect.center(), nearKnown = true;
    if (nearKnown) {
        float best = 1e30f;
        for (const ScreenItem* f : view.FindAll("fence")) {
            const float d = DistanceToRect(near, f->rect);
            if (d < best) best = d, fence = f;
        }
        // The fence the line leads to stands beyond it, not somewhere else on the screen.
        if (fence && best > 0.25f * static_cast<float>(view.width)) fence = nullptr;
    }
    // Nearest first, on screen: the arrows on the ground, the take-off line, the fence's foot.
    Vector2 points[3];
    int n = 0;
    auto add = [&](Vector2 q) {
        if (q.y > p.groundY + 4.0f) points[n++] = q;
    };
    if (arrows) add(arrows->rect.center());
    if (takeoff) add(takeoff->rect.center());
    if (fence && (!takeoff || fence->rect.yMin() >= takeoff->rect.center().y)) add({fence->rect.center().x, fence->rect.yMin()});
    std::sort(points, points + n, [](Vector2 a, Vector2 b) { return a.y < b.y; });

    const float lookY = p.groundY + kLookAhead * (p.horizonY - p.groundY);
    const auto dashes = view.FindAll("track");
    float aimX = 0;
    // Close to the take-off line and riding at it, a rider keeps to it whatever the edge shows.
    const bool committed = takeoff && p.takeoff && p.takeoffGap > 0 && p.takeoffGap < kSettledGap && n > 0;
    if (p.turnArrow != 0 && !committed) {
        // The edge arrow: the way on lies far to that side. Turn hard.
        p.aim = true;
        p.aimFrom = Percept::kArrow;
        p.hardTurn = true;
        p.aimAngle = kHardTurn * static_cast<float>(p.turnArrow);
        return p;
    }
    if (!dashes.empty()) {
        // The track on the ground, followed as a curve: a dash a few along from the nearest in
        // sight (the view lists them far to near).
        const size_t k = dashes.size() > kTrackAhead ? dashes.size() - 1 - kTrackAhead : 0;
        aimX = dashes[k]->rect.center().x;
        p.aim = true;
        p.aimFrom = Percept::kTrack;
        // How far round the track bends by its farthest dash in sight: a sharp bend is ridden slower.
        p.bend = std::atan((dashes.front()->rect.center().x - p.horseX) / p.focal) * 180.0f / kPi;
    } else if (n > 0) {
        // Along the line, as far ahead as the eye looks, never past its ends.
        aimX = points[0].x;
        for (int i = 0; i + 1 < n; ++i)
            if (lookY >= points[i].y && lookY <= points[i + 1].y) {
                const float t = (lookY - points[i].y) / std::max(points[i + 1].y - points[i].y, 1.0f);
                aimX = points[i].x + t * (points[i + 1].x - points[i].x);
            }
        if (n > 1 && lookY > points[n - 1].y) aimX = points[n - 1].x;
        p.aim = true;
        p.aimFrom = Percept::kLine;
    }
    if (p.aim) p.aimAngle = std::atan((aimX - p.horseX) / p.focal) * 180.0f / kPi;
    return p;
}

HumanRider::~HumanRider() = default;

float HumanRider::Reaction() {
    std::uniform_real_distribution<float> d(reactionMin, reactionMax);
    return d(dice) * reactionScale;
}

float HumanRider::Gauss(float spread) {
    if (spread <= 0) return 0;
    std::normal_distribution<float> d(0.0f, spread);
    return std::clamp(d(dice), -2.5f * spread, 2.5f * spread);
}

const HumanRider::Percept& HumanRider::SeenAgo(float delay) const {
    // Nothing has reached the hands yet from before the first look.
    static const Percept nothing;
    const float when = seen.back().time - delay;
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
        if (it->time <= when + 1e-4f) return *it;
    return nothing;
}

template <class F>
bool HumanRider::RateAgo(float delay, F value, float& rate) const {
    const Percept& late = SeenAgo(delay);
    const Percept& early = SeenAgo(delay + kRateSpan);
    float a = 0, b = 0;
    if (late.time - early.time < 0.5f * kRateSpan || !value(early, a) || !value(late, b)) return false;
    rate = (b - a) / (late.time - early.time);
    return true;
}

void HumanRider::Change(KeyCode key, bool down, float now) {
    const int k = static_cast<int>(key);
    if (held[k] == down || now - changedAt[k] < keyGap) return;
    held[k] = down;
    changedAt[k] = now;
    if (down) input->QueueKeyDown(key);
    else input->QueueKeyUp(key);
}

void HumanRider::Tap(KeyCode key, float now) {
    if (tapped != KeyCode::None || held[static_cast<int>(key)]) return;
    Change(key, true, now);
    if (!held[static_cast<int>(key)]) return;
    tapped = key;
    tapUpAt = now + keyGap;
}

void HumanRider::ReleaseAll(float now) {
    for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k) Change(static_cast<KeyCode>(k), false, now);
    steerKey = 0;
    tapped = KeyCode::None;
}

void HumanRider::Look(const ScreenView& view, float now) {
    if (!input) input = InputSystem::current();
    if (!input) return;
    if (!seeded) {
        dice.seed(seed);
        steerDelay = Reaction();
        jumpDelay = Reaction();
        seeded = true;
    }
    seen.push_back(Perceive(view, now));
    while (seen.size() > 2 && seen.front().time < now - kMemory) seen.pop_front();
    if (tapped != KeyCode::None && now >= tapUpAt) {
        Change(tapped, false, now);
        if (!held[static_cast<int>(tapped)]) tapped = KeyCode::None;
    }

    const Percept& s = SeenAgo(steerDelay);
    if (s.over || seen.back().over) {
        ReleaseAll(now);
        return;
    }
    if (s.startShown) {
        if (startAt < 0) startAt = now + Reaction() + 0.3f;  // a moment to read the screen first
        if (now >= startAt) Tap(KeyCode::Return, now);
        return;
    }
    if (!s.horse) return;
    Jump(now);
    Steer(now);
    Gear(now);
}

void HumanRider::Steer(float now) {
    const KeyCode keys[2] = {KeyCode::LeftArrow, KeyCode::RightArrow};
    if (now < airborneUntil) {
        Change(keys[0], false, now);
        Change(keys[1], false, now);
        steerKey = 0;
        return;
    }
    if (now >= glanceAt) {
        // A new glance: a new delay, a new error of judgement.
        steerDelay = Reaction();
        aimBias = Gauss(judgement);
        glanceAt = now + steerDelay;
    }
    const Percept& s = SeenAgo(steerDelay);
    float error = 0;
    if (s.aim) {
        const float judged = s.aimAngle * (1.0f + aimBias);
        error = judged;
        // Where the way will be by the time the hands act: it drifts across the screen as the
        // horse turns. A drift is read only while one cue shows the way (a cue that gives way to
        // another is a jump, not a drift), and it can ease a turn off, never turn it about: a
        // rider does not steer right while the way still lies to the left.
        float drift = 0;
        const auto sameCue = [from = s.aimFrom](const Percept& q, float& v) {
            v = q.aimAngle;
            return q.aim && q.aimFrom == from;
        };
        if (RateAgo(steerDelay, sameCue, drift))
            error += std::clamp(drift, -60.0f, 60.0f) * (steerDelay + kTurnBuilds + kViewLags);
        if (error * judged < 0) error = 0;
    }
    // Steering in pulses, as a hand does: a key held about as long as the turn asks for, let go,
    // and the next pulse only once its effect has had a reaction's time to show.
    // An edge arrow says "keep turning this way": the key stays down until it has gone.
    const int arrowSide = s.hardTurn ? (s.aimAngle > 0 ? 1 : -1) : 0;
    if (arrowSide != 0 && steerKey == arrowSide) return;
    if (steerKey != 0) {
        const bool against = steerKey > 0 ? error < -kSteerOn : error > kSteerOn;
        if (now < releaseAt && !against) return;
        // The way still lies well off to the same side once the pulse is over: the hand stays on.
        if (!against && error * static_cast<float>(steerKey) > kKeepOn) return;
        Change(keys[steerKey > 0], false, now);
        if (held[static_cast<int>(keys[steerKey > 0])]) return;  // too soon to let go
        steerKey = 0;
        nextPulseAt = against ? now : now + steerDelay;
    }
    if (now < nextPulseAt || std::fabs(error) < kSteerOn) return;
    const int want = error > 0 ? 1 : -1;
    Change(keys[want > 0], true, now);
    if (!held[static_cast<int>(keys[want > 0])]) return;
    steerKey = want;
    releaseAt = now + std::max(keyGap, HoldFor(std::fabs(error)));
}

float HumanRider::HoldFor(float degrees) {
    // What a rider learns of the horse: a held key turns it about kTurnEarly degrees over the
    // first kTurnBuilds seconds (building up evenly) and kTurnRate a second after that.
    if (degrees <= kTurnEarly) return kTurnBuilds * std::sqrt(degrees / kTurnEarly);
    return kTurnBuilds + (degrees - kTurnEarly) / kTurnRate;
}

void HumanRider::Jump(float now) {
    if (now < airborneUntil) return;
    const Percept& s = SeenAgo(jumpDelay);
    if (!armed && s.takeoff && s.takeoffGap > kArmGap && s.aim && std::fabs(s.aimAngle) < 30.0f && now > airborneUntil + 0.5f) {
        // A new approach: watch the take-off line come down the screen towards the horse.
        armed = true;
        jumpDelay = Reaction();
        jumpBias = Gauss(judgement);
    }
    bool press = false;
    if (armed && s.takeoff) {
        float closing = 0;
        if (s.takeoffGap <= 0) {
            press = true;  // it is under the horse already: late, but jump
        } else if (RateAgo(jumpDelay, [](const Percept& q, float& v) { v = q.takeoffGap; return q.takeoff; }, closing) &&
                   closing < -0.1f) {
            // Seen `jumpDelay` ago, the line was this long from the horse; the hands go down when
            // that time (as judged) has passed.
            const float due = s.takeoffGap / -closing;
            press = due * (1.0f + jumpBias) <= jumpDelay;
        }
    } else if (!armed && s.ring == 3 && greenSeenAt < 0) {
        // No take-off line to anticipate: the ring's green, a reaction late.
        greenSeenAt = now;
        press = true;
    }
    if (s.ring != 3) greenSeenAt = -1;
    if (!press) return;
    Tap(KeyCode::Space, now);
    armed = false;
    airborneUntil = now + kAirborne;
}

void HumanRider::Gear(float now) {
    const Percept& s = SeenAgo(steerDelay);
    if (s.gear < 0 || now < airborneUntil || now < nextGearAt) return;
    // The last strides before a take-off are ridden in one gear, as a rider would.
    if (armed && s.takeoff && s.takeoffGap < kSettledGap) return;
    int want = cruiseGear;
    // A fence seen well off the heading is met from the side: slower, to have room to square up.
    const float wide = s.aimFrom == Percept::kLine ? kSideOn : 35.0f;
    if ((s.aim && std::fabs(s.aimAngle) > wide) || std::fabs(s.bend) > kSharpBend) want = turnGear;
    if (s.gear == want) return;
    Tap(s.gear < want ? KeyCode::W : KeyCode::S, now);
    nextGearAt = now + Reaction() + 0.2f;
}
