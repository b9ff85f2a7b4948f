/*
 * Lays a curved row of dashes on the ground from the ridden horse towards the current fence, faded
 * in while that fence is outside the picture. LateUpdate decides whether the track is wanted,
 * moves the fade and picks the curve's ends. Lay then spreads the dashes along the curve by
 * distance, and Show switches on as many as were placed. The last tint and count are remembered,
 * so unchanged values cause no work on the dashes.
 */
#include "levelplay/ground_track.h"

#include <array>

#include "levelplay/approach_line.h"
#include "levelplay/game_manager.h"
#include "levelplay/navigation_guide.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/render.h"

namespace {
constexpr int kSamples = 32;
// Dashes just above the chevrons of the approach line, which lie at 0.03.
constexpr float kHeight = 0.04f;
// A fence this far inside the screen's edges counts as in the picture.
constexpr float kEdge = 0.04f;
}  // namespace

// A cubic Bezier curve whose inner points lie along leave and arrive, so it sets off in the one
// direction and comes in along the other. Both should be unit vectors, since handle is their
// length in world units: 4 for ends 10 apart, and never under 1.
Vector3 GroundTrack::CurvePoint(Vector3 from, Vector3 leave, Vector3 to, Vector3 arrive, float t) {
    const float handle = Mathf::Max(0.4f * Vector3::Distance(from, to), 1.0f);
    const Vector3 a = from + leave * handle;
    const Vector3 b = to - arrive * handle;
    const float u = 1.0f - t;
    return from * (u * u * u) + a * (3 * u * u * t) + b * (3 * u * t * t) + to * (t * t * t);
}

bool GroundTrack::InPicture(const Camera& camera, Vector3 point, int screenWidth, int screenHeight) {
    const Vector3 p = camera.WorldToScreenPoint(point, screenWidth, screenHeight);
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    // A point behind the camera can still project to coordinates within the screen, hence the test
    // on z. On a screen 1000 pixels wide, x must lie between 40 and 960.
    return p.z > 0 && p.x > kEdge * w && p.x < (1 - kEdge) * w && p.y > kEdge * h && p.y < (1 - kEdge) * h;
}

void GroundTrack::LateUpdate() {
    const NavigationGuide* guide = NavigationGuide::Instance;
    const GameObject* target = guide ? guide->currentHurdle.get() : nullptr;
    const GameManager* game = GameManager::instance;
    const GameObject* horse = game ? game->rider.get() : nullptr;
    const Camera* camera = Camera::main();
    bool want = false;
    if (target && horse && camera && !game->isGameOver) {
        const Vector3 middle = target->transform().position() + Vector3{0, 1.0f, 0};
        want = !InPicture(*camera, middle, Screen::width(), Screen::height());
    }
    const float dt = Time::deltaTime();
    // With fadeSeconds at 0.5 and a frame of 0.02 seconds the fade moves by 0.04; a fadeSeconds of
    // 0 or less switches at once.
    shown_ = Mathf::MoveTowards(shown_, want ? 1.0f : 0.0f, fadeSeconds > 0 ? dt / fadeSeconds : 1.0f);
    // A track fading out is still laid afresh each frame, so it keeps following the horse. Losing
    // the fence or the horse hides it immediately.
    if (shown_ <= 0.0f || !target || !horse) {
        Show(0);
        return;
    }
    const ApproachLine line = ApproachLine::Of(target->transform());
    const Transform& h = horse->transform();
    Vector3 leave = h.forward();
    leave.y = 0;
    // A horse pointing straight up or down leaves no direction on the ground, so the fence's ride
    // direction stands in.
    leave = leave.sqrMagnitude() > 1e-8f ? leave.normalized() : line.RideDirection();
    const Vector3 at = h.position();
    const Vector3 from = Vector3{at.x, 0, at.z} + leave * kLead;
    Lay(from, leave, line.Aim(at), line.RideDirection());
    if (tinted_ != shown_) {
        tinted_ = shown_;
        const Color c{color.r, color.g, color.b, color.a * shown_};
        for (const Ref<GameObject>& d : dashes)
            if (GameObject* go = d.get())
                if (auto* mesh = go->GetComponent<MeshRenderer>()) mesh->color = c;
    }
}

void GroundTrack::Lay(Vector3 from, Vector3 leave, Vector3 to, Vector3 arrive) {
    std::array<Vector3, kSamples + 1> points;
    // run[i] is the length of the curve up to sample i, which lets the dashes be spaced by
    // distance; equal steps of t would bunch them unevenly.
    std::array<float, kSamples + 1> run;
    run[0] = 0;
    for (int i = 0; i <= kSamples; ++i) {
        points[i] = CurvePoint(from, leave, to, arrive, static_cast<float>(i) / kSamples);
        if (i > 0) run[i] = run[i - 1] + Vector3::Distance(points[i - 1], points[i]);
    }
    const float length = run[kSamples];
    const int n = static_cast<int>(dashes.size());
    // Also keeps the division by n below from meeting zero.
    if (n == 0 || length < 0.5f) {
        Show(0);
        return;
    }
    // A long curve stretches the spacing so the dashes reach its end: 20 dashes over 60 units lie
    // at least 3 apart. Each sits in the middle of its stretch, at 1.5, 4.5 and so on for a
    // spacing of 3.
    const float spacing = Mathf::Max(kSpacing, length / static_cast<float>(n));
    // k is the sample ending the segment that holds the dash. It starts at 1 so that k - 1 is
    // valid, and it never goes back because s only grows.
    int placed = 0, k = 1;
    for (; placed < n; ++placed) {
        const float s = (static_cast<float>(placed) + 0.5f) * spacing;
        if (s > length) break;
        while (k < kSamples && run[k] < s) ++k;
        const float span = run[k] - run[k - 1];
        // Two samples in the same place would make span zero, so the dash then takes the segment's
        // start.
        const float f = span > 0 ? (s - run[k - 1]) / span : 0.0f;
        const Vector3 p = Vector3::Lerp(points[k - 1], points[k], f);
        Vector3 along = points[k] - points[k - 1];
        along.y = 0;
        if (GameObject* go = dashes[placed].get()) {
            go->transform().SetPosition({p.x, kHeight, p.z});
            if (along.sqrMagnitude() > 1e-8f) go->transform().SetRotation(Quaternion::LookRotation(along.normalized()));
        }
    }
    Show(placed);
}

void GroundTrack::Show(int count) {
    // Relies on the dashes being switched on and off only here; a change made elsewhere would stay
    // until the count differs.
    if (count == laid_) return;
    laid_ = count;
    for (int i = 0; i < static_cast<int>(dashes.size()); ++i)
        if (GameObject* go = dashes[i].get()) go->SetActive(i < count);
}
