/*
 * Works out each frame where a jump would clear the current fence, then drives a ground bar and a
 * closing ring from it. WindowFor gives the stretch in front of the fence, Closing turns the time
 * left into a ring size, and Tint colours the ring's segments. The shown states and the tint are
 * remembered, so objects are touched only when these change; the bar's position and the ring's
 * scale are set anew while they show.
 */
#include "levelplay/take_off_cue.h"

#include <cmath>

#include "levelplay/approach_line.h"
#include "levelplay/game_manager.h"
#include "levelplay/navigation_guide.h"
#include "platform/clock.h"
#include "platform/horse.h"
#include "platform/render.h"
#include "platform/ui_sprite_renderer.h"

namespace {
// The ring starts closing this long before the window opens.
constexpr float kCloseSeconds = 1.0f;
constexpr float kWidest = 2.5f;
// Flashes a second while a jump would clear.
constexpr float kFlashRate = 8.0f;
// Just above the grass, under the chevrons' height.
constexpr float kLineHeight = 0.025f;
}  // namespace

TakeOffCue::Window TakeOffCue::WindowFor(int gear, float speed) {
    float d = 0;
    if (!NavigationGuide::ApproachDistanceForGear(gear, d)) return {};
    // With d = 5 and speed = 6, green is 6 - 0.2 = 5.8, so the window runs from 6.1 down to 3.52.
    const float green = 1.2f * d - speed / 30.0f;
    return {green + 0.05f * speed, green - 0.38f * speed};
}

float TakeOffCue::Closing(float before) {
    // Half a second before, the factor is 1 + 1.5 * 0.5 = 1.75; a negative time is clamped, so it
    // stays at 1 inside the window.
    return 1.0f + (kWidest - 1.0f) * Mathf::Clamp01(before / kCloseSeconds);
}

void TakeOffCue::LateUpdate() {
    const NavigationGuide* guide = NavigationGuide::Instance;
    const GameObject* target = guide ? guide->currentHurdle.get() : nullptr;
    const GameManager* game = GameManager::instance;
    const GameObject* horse = game ? game->rider.get() : nullptr;
    const Locomotion* legs = horse ? horse->GetComponent<Locomotion>() : nullptr;
    Window w;
    if (target && legs && !game->isGameOver) {
        const int gear = legs->currentSpeedIndex();
        // The gear's full speed is used and not the current one, so the bar stays put while the
        // horse speeds up within a gear.
        w = WindowFor(gear, legs->gearSpeeds[Mathf::Clamp(gear, 0, Locomotion::kGearCount - 1)]);
    }
    // A positive start also proves that the fence, the horse and its locomotion were found, which
    // the block below relies on.
    const bool showLine = w.from > 0;
    bool showRing = false, now = false;
    if (showLine) {
        const Transform& fence = target->transform();
        const ApproachLine approach = ApproachLine::Of(fence);
        if (GameObject* bar = line.get()) {
            const Vector3 at = approach.PointAt(w.middle());
            bar->transform().SetPositionAndRotation({at.x, kLineHeight, at.z}, fence.rotation());
        }
        const Transform& h = horse->transform();
        const float along = approach.Along(h.position());
        // The floor avoids dividing by zero when the horse stands still.
        const float speed = Mathf::Max(legs->speed(), 0.5f);
        const float before = (along - w.from) / speed;  // seconds until the window opens
        // The ring ends at the near edge of the window, because a jump from closer in would no
        // longer clear.
        if (approach.Holds(h.position(), h.forward()) && !legs->isAirborne() && before < kCloseSeconds &&
            along > w.to) {
            showRing = true;
            now = before <= 0.0f;
            if (GameObject* r = ring.get()) {
                const float discScale = disc ? disc->transform().localScale().x : 1.0f;
                r->transform().SetLocalScale(Vector3::one() * (discScale * Closing(before)));
            }
        }
    }
    if (showLine != lineShown_) {
        lineShown_ = showLine;
        if (GameObject* bar = line.get()) bar->SetActive(showLine);
    }
    if (showRing != ringShown_) {
        ringShown_ = showRing;
        if (GameObject* r = ring.get()) {
            Transform& t = r->transform();
            for (int i = 0; i < t.childCount(); ++i) t.GetChild(i)->gameObject()->SetActive(showRing);
        }
    }
    now_ = now;
    if (showRing) {
        // The colour is lit for the first half of each cycle, 1/16 s at eight flashes a second.
        const bool lit = now && std::fmod(Time::time() * kFlashRate, 1.0f) < 0.5f;
        Tint(lit ? flashColor : ringColor);
    }
}

void TakeOffCue::Tint(Color c) {
    // The initial tint of -1 matches neither key, so the first call always applies its colour.
    const int key = c == ringColor ? 0 : 1;
    if (key == tint_) return;
    tint_ = key;
    GameObject* r = ring.get();
    if (!r) return;
    Transform& t = r->transform();
    for (int i = 0; i < t.childCount(); ++i)
        if (auto* mesh = t.GetChild(i)->gameObject()->GetComponent<MeshRenderer>()) mesh->color = c;
}
