/*
 * Attaches the rider to its mount by parenting transforms, and detaches it.
 */
#include "platform/horse.h"

void Rider::OnEnable() {
    Mount* m = mount.get();
    if (!m) return;
    Transform& t = transform();
    t.SetParent(&m->transform(), false);
    t.SetLocalPosition(Vector3::zero());
    t.SetLocalRotation(Quaternion::identity());
}

// The parent link is the only record of being mounted.
bool Rider::isMounted() const {
    const Mount* m = mount.get();
    return m && transform().parent() == &m->transform();
}

void Rider::Dismount() {
    if (isMounted()) transform().SetParent(nullptr, true);
}
