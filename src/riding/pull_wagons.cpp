#include "riding/pull_wagons.h"

#include "platform/input.h"
#include "platform/physics.h"

void PullWagons::Start() {
    rb = GetComponent<Rigidbody>();
    if (!rotationPivot) rotationPivot = gameObject();
}

void PullWagons::FixedUpdate() {
    const float v = Input::GetAxis("Vertical");
    const float h = Input::GetAxis("Horizontal");
    // Taken before the turn: the wagon drives along the heading it had at the start of the step.
    const Vector3 drive = transform().forward() * Pullforce * v;
    const float keptVertical = rb->velocity().y;
    transform().RotateAround(rotationPivot->transform().position(), Vector3::up(), h * RotationA);
    rb->SetVelocity({drive.x, keptVertical, drive.z});
}
