#include "platform/clock.h"
#include "platform/horse.h"
#include "platform/input.h"

void HorseKeyboardInput::Update() {
    if (!locomotion) locomotion = GetComponent<Locomotion>();
    Locomotion* l = locomotion.get();
    if (!l) return;
    if (Input::GetKeyDown(KeyCode::W) || Input::GetKeyDown(KeyCode::UpArrow)) l->GearUp();
    if (Input::GetKeyDown(KeyCode::S) || Input::GetKeyDown(KeyCode::DownArrow)) l->GearDown();
    if (Input::GetKeyDown(KeyCode::Space)) l->Jump();

    const float held = Input::GetAxis("Horizontal");
    if (held == 0.0f && !steeringByKeys_) return;
    // A held key leans into the turn over steerRise seconds and lets go over steerFall, so a short
    // tap is a small correction and a long hold a full turn.
    const float dt = Time::deltaTime();
    const bool easing = held == 0.0f || (held > 0.0f) != (steered_ > 0.0f);
    const float rate = easing && steered_ != 0.0f ? 1.0f / steerFall : 1.0f / steerRise;
    steered_ = Mathf::MoveTowards(steered_, held, rate * dt);
    Vector2 v = l->steering.Value();
    v.x = steered_;
    l->steering.SetValue(v);
    // Back at rest the keys let go, and the on-screen controls steer again from then on.
    steeringByKeys_ = held != 0.0f || steered_ != 0.0f;
}
