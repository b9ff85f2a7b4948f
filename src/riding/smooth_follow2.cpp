#include "riding/smooth_follow2.h"

#include "platform/clock.h"

void SmoothFollow2::Update() {
    const Transform& t = target->transform();
    Transform& self = transform();
    const float dt = Time::deltaTime();

    // In the target's own frame, so the offset turns, tilts and scales with it.
    const Vector3 wanted = t.TransformPoint({0.0f, height, followBehind ? -distance : distance});
    self.SetPosition(Vector3::Lerp(self.position(), wanted, dt * damping));

    if (smoothRotation) {
        const Quaternion wantedRotation = Quaternion::LookRotation(t.position() - self.position(), t.up());
        self.SetRotation(Quaternion::Slerp(self.rotation(), wantedRotation, dt * rotationDamping));
    } else {
        self.LookAt(t.position(), t.up());
    }
}
