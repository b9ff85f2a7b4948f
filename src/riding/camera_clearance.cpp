/*
 * Corrects the camera position once per frame in LateUpdate, and does nothing while no scenery
 * layers are set.
 */
#include "riding/camera_clearance.h"

#include "platform/physics.h"
#include "platform/scenes.h"
#include "riding/camera_target.h"

void CameraClearance::LateUpdate() {
    if (sceneryLayers == 0) return;
    if (!target || target->gameObject()->destroyed() || !target->gameObject()->activeInHierarchy())
        target = FindObjectOfType<CameraTarget>();
    if (!target) return;
    Transform& self = transform();
    const Vector3 framed = target->position();
    const Vector3 back = self.position() - framed;
    const float length = back.magnitude();
    // Also keeps a zero length away from the division below.
    if (length <= closest) return;
    RaycastHit hit;
    if (!Physics::SphereCast(framed, radius, back, length, hit, sceneryLayers)) return;
    const float keep = Mathf::Max(hit.distance - margin, closest);
    if (keep >= length) return;
    // Scales the offset, keeping its direction: at length 6 with a hit at 4 and margin 0.2, the
    // camera ends 3.8 from the framed point.
    self.SetPosition(framed + back * (keep / length));
    self.LookAt(framed);
}
