#include "riding/smooth_follow.h"

#include "platform/clock.h"
#include "platform/scenes.h"

void SmoothFollow::FixedUpdate() {
    // Horses are swapped by deactivating them, so an inactive target is as good as none. The camera
    // stays put in the step it searches, and follows from the next one.
    if (!target || target->gameObject()->destroyed() || !target->gameObject()->activeInHierarchy()) {
        target = FindObjectOfType<CameraTarget>();
        return;
    }

    const CameraTarget& t = *target;
    const float step = Time::fixedDeltaTime();
    const Vector3 framed = t.position();
    Transform& self = transform();

    const float wantedAngle = t.eulerAngles().y;
    const float wantedHeight = framed.y + t.height;
    const float angle = Mathf::LerpAngle(self.eulerAngles().y, wantedAngle, t.rotationDamping * step);
    const float height = Mathf::Lerp(self.position().y, wantedHeight, t.heightDamping * step);

    Vector3 pos = framed - Quaternion::Euler(0.0f, angle, 0.0f) * Vector3::forward() * t.distance;
    pos.y = height;
    self.SetPosition(pos);
    self.LookAt(framed);
}
