/*
 * Implements the object model: game objects own components, and their transforms form the
 * parent-child tree. SetEnabled, Attach and RefreshActiveInHierarchy share the flags awoken_ and
 * activeAndEnabled_, so that Awake runs once and OnEnable alternates with OnDisable. Destruction,
 * delayed calls and coroutines are handed to the current Runtime, which must exist before they are
 * used. Local transform values are the ones stored for good; world values are kept copies that
 * Changed marks stale and the getters work out again on demand, parents first.
 */
#include <algorithm>

#include "platform/coroutine.h"
#include "platform/log.h"
#include "platform/objects.h"
#include "platform/runtime.h"
#include "platform/core/coroutine_runner.h"
#include "platform/core/scheduler.h"

namespace {
uint32_t g_nextId = 1;
Runtime& R() { return *Runtime::current(); }
}  // namespace

// ---- Object -------------------------------------------------------------------------------------

Object::Object() : token_(new detail::LifeToken), id_(g_nextId++) {}

// The token is allocated apart from the object, so whoever still holds a reference to it can read
// alive as false after the object's memory is gone.
Object::~Object() {
    token_->alive = false;
    token_->Release();
}

// Only marks and queues: the object is still whole when this returns, and Runtime::ProcessDestroys
// takes it down later. destroyPending_ makes a second call do nothing.
void Object::Destroy(GameObject* object) {
    if (!object || object->destroyPending_ || !object->lifeToken()->alive) return;
    object->destroyPending_ = true;
    R().QueueDestroy(object);
}

void Object::Destroy(Component* component) {
    if (!component || component->destroyPending_ || !component->lifeToken()->alive) return;
    component->destroyPending_ = true;
    R().QueueDestroy(component);
}

void Object::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // The whole tree moves, so passing a child takes its root and siblings along.
    R().MoveToPersistent(object->transform().root()->gameObject());
}

// ---- Component ----------------------------------------------------------------------------------

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

// While the object is inactive or its scene isn't live, only the flag changes, and a later
// activation reads it. Disabling leaves coroutines running, unlike deactivating the object.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    const bool shouldRun = enabled && owner_->activeInHierarchy() && owner_->scene()->live() && !destroyPending_;
    if (shouldRun && !activeAndEnabled_) {
        if (!awoken_) {
            awoken_ = true;
            Awake();
        }
        // Awake may have disabled this component, deactivated the object or already caused the
        // enable, so all three are tested again.
        if (enabled_ && owner_->activeInHierarchy() && !activeAndEnabled_) {
            activeAndEnabled_ = true;
            R().OnBecameActiveAndEnabled(this);
            OnEnable();
        }
    } else if (!enabled && activeAndEnabled_) {
        activeAndEnabled_ = false;
        OnDisable();
    }
}

void Component::ScheduleInvoke(const detail::MethodKey& key, detail::MethodThunk thunk, float delay, float interval) {
    Runtime& r = R();
    // A negative delay counts as zero: at time 10, a delay of -2 is due at 10 and a delay of 3 at
    // 13.
    r.scheduler().Schedule(this, key, thunk, r.clock().time + std::max(0.0f, delay), interval);
}
void Component::CancelInvokeKey(const detail::MethodKey& key) { R().scheduler().Cancel(this, key); }
void Component::CancelInvoke() { R().scheduler().CancelAll(this); }
bool Component::IsInvokingKey(const detail::MethodKey& key) const { return R().scheduler().IsPending(this, key); }
bool Component::IsInvoking() const { return !invokes_.empty(); }

CoroutineHandle Component::StartCoroutine(Routine routine) {
    // enabled_ isn't tested, so a disabled component can still start coroutines while its object
    // is active. A refusal is logged and gives an empty handle.
    if (!owner_->activeInHierarchy() || destroyPending_) {
        Log::Error("Coroutine couldn't be started because the the game object '" + owner_->name() + "' is inactive");
        return {};
    }
    Runtime& r = R();
    return r.coroutines().Start(this, std::move(routine), r.clock().frameCount, r.clock().time, r.clock().unscaledTime);
}
void Component::StopCoroutine(CoroutineHandle handle) { R().coroutines().Stop(this, handle); }
void Component::StopAllCoroutines() { R().coroutines().StopAll(this); }

// ---- GameObject ---------------------------------------------------------------------------------

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
    Scene* scene = R().creationScene();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject* go = owned.get();
    // The scene's list owns the object; the pointer returned is only borrowed.
    scene->objects_.push_back(std::move(owned));
    return go;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    GameObject* go = Create(std::move(name));
    if (parent) go->transform().SetParent(parent, false);
    return go;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->owner_ = this;
    components_.push_back(std::move(component));
    Runtime& r = R();
    // Must come before Awake and OnEnable: it sets createdInFrame_, which OnBecameActiveAndEnabled
    // reads to choose between this frame and the next for Start.
    r.OnComponentAttached(c);
    // In a scene that isn't live nothing runs yet; RefreshActiveInHierarchy does these steps once
    // the scene is activated.
    if (activeInHierarchy_ && scene_->live() && !destroyPending_) {
        c->awoken_ = true;
        c->Awake();
        if (c->enabled_ && activeInHierarchy_ && !c->activeAndEnabled_ && !c->destroyPending_) {
            c->activeAndEnabled_ = true;
            r.OnBecameActiveAndEnabled(c);
            c->OnEnable();
        }
    }
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
}

// Recomputes activeInHierarchy below this object and runs the lifecycle steps that the change
// causes, parent before children.
void GameObject::RefreshActiveInHierarchy() {
    const Transform* p = transform_.parent();
    const bool now = activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (scene_->live()) {
        Runtime& r = R();
        // Callbacks may add or remove components, so the loop goes by index and checks both
        // bounds. Those added meanwhile lie past count and are left to Attach.
        const size_t count = components_.size();
        for (size_t i = 0; i < count && i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->destroyPending_) continue;
            if (now) {
                if (!activeInHierarchy_) break;  // an earlier Awake or OnEnable deactivated us
                if (!c->awoken_) {
                    c->awoken_ = true;
                    c->Awake();
                }
                if (c->enabled_ && activeInHierarchy_ && !c->activeAndEnabled_) {
                    c->activeAndEnabled_ = true;
                    r.OnBecameActiveAndEnabled(c);
                    c->OnEnable();
                }
            } else {
                if (activeInHierarchy_) break;
                // Deactivating the object ends its coroutines, even those of components that were
                // already disabled.
                r.coroutines().StopAll(c);
                if (c->activeAndEnabled_) {
                    c->activeAndEnabled_ = false;
                    c->OnDisable();
                }
            }
        }
    }
    if (activeInHierarchy_ != now) return;  // a callback flipped us again; that call did the rest
    // A copy, because the callbacks below may reparent children and so change the list being
    // walked.
    const std::vector<Transform*> children = transform_.children();
    for (Transform* child : children) child->gameObject()->RefreshActiveInHierarchy();
}

// ---- Transform ----------------------------------------------------------------------------------

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // A parent from this transform's own subtree would close a loop, and the walks up to the root
    // would never end.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    // Read before the link changes; afterwards these would be worked out from the new parent.
    const Vector3 wp = position();
    const Quaternion wr = rotation();
    const Vector3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    ++hierarchyChanges_;
    if (parent_) parent_->children_.push_back(this);
    Changed();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        const Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        // A world scale of 6 under a parent scale of 2 needs a local scale of 3. Where the
        // parent's scale is 0 no local value could give 6, so the world value is stored as it is.
        localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                              ps.z != 0 ? ws.z / ps.z : ws.z);
        Changed();
    }
    // The new parent may be active where the old one wasn't, or the reverse.
    owner_->RefreshActiveInHierarchy();
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// Looks at direct children only; among equal names the first in child order wins.
Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_)
        if (c->owner_->name() == childName) return c;
    return nullptr;
}

// The walk starts at this transform, so it counts as a child of itself. SetParent relies on that.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

// Scales, then rotates, then moves, then lets the parent do the same. With local position x = 10,
// scale 2 and no rotation, x = 1 becomes 12.
Vector3 Transform::TransformPoint(Vector3 local) const {
    const Vector3 q = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
    return parent_ ? parent_->TransformPoint(q) : q;
}

// Undoes TransformPoint from the root down: x = 12 gives (12 - 10) / 2 = 1. An axis scaled by 0
// can't be undone and gives 0.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const Vector3 q = parent_ ? parent_->InverseTransformPoint(world) : world;
    const Vector3 r = Quaternion::Inverse(localRotation_) * (q - localPosition_);
    return Vector3(localScale_.x != 0 ? r.x / localScale_.x : 0, localScale_.y != 0 ? r.y / localScale_.y : 0,
                   localScale_.z != 0 ? r.z / localScale_.z : 0);
}

void Transform::Changed() {
    if (stale_ == kAll) return;  // and so is everything below, each counted when it went stale
    stale_ = kAll;
    ++changes_;
    for (Transform* c : children_) c->Changed();
}

// Each world value is the one the chain of parents gives, in the same order of operations, so a
// kept value equals a fresh one to the bit.
Vector3 Transform::position() const {
    if (stale_ & kPosition) {
        if (parent_) {
            // TransformPoint uses only local values, so this call is there for its effect on the
            // parent's stale bit. If the parent stayed fully stale while this one turned fresh,
            // the parent's next Changed would return early and the old position here would be
            // kept.
            parent_->position();  // fresh above before fresh here
            worldPosition_ = parent_->TransformPoint(localPosition_);
        } else {
            worldPosition_ = localPosition_;
        }
        stale_ &= ~kPosition;
    }
    return worldPosition_;
}

void Transform::SetPosition(Vector3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    Changed();
}

Quaternion Transform::rotation() const {
    if (stale_ & kRotation) {
        worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
        stale_ &= ~kRotation;
    }
    return worldRotation_;
}

void Transform::SetRotation(Quaternion world) {
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * world : world).normalized();
    Changed();
}

// Multiplies axis by axis and ignores rotations in between, so under a rotated, unevenly scaled
// parent it is only an approximation. localToWorldMatrix keeps the full effect.
Vector3 Transform::lossyScale() const {
    if (stale_ & kScale) {
        worldScale_ = parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
        stale_ &= ~kScale;
    }
    return worldScale_;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    if (stale_ & kMatrix) {
        const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        worldMatrix_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        stale_ &= ~kMatrix;
    }
    return worldMatrix_;
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    const Quaternion q = Quaternion::AngleAxis(degrees, axis);
    // Only the offset from the point is turned: half a turn about y around the origin takes x = 1
    // to x = -1.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    const Vector3 d = worldPoint - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (d.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}
