#include "riding/player_controller.h"

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/physics.h"

void PlayerController::Update() {
    const float h = Input::GetAxis("Horizontal");
    const float v = Input::GetAxis("Vertical");
    // Looked up every frame, so a body added or swapped later is picked up.
    auto* rb = GetComponent<Rigidbody>();
    rb->AddTorque(Vector3{h, 0.0f, v} * Speed * Time::deltaTime(), ForceMode::Force);
}
