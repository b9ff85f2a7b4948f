#pragma once
// The object runtime: game objects with a transform and components, weak handles, the component
// lifecycle and the per-component scheduling entry points (delayed calls and coroutines).
//
// Lifecycle, as every component engine has it:
//   Awake      once, when the component first exists on an object that is active in a live scene
//              (or when its object first becomes active there)
//   OnEnable   each time it becomes active and enabled
//   Start      once, before its first Update, in the start step of the first frame on which it is
//              active and enabled; a component created during a frame starts on the next frame
//   Update / FixedUpdate / LateUpdate   only while active, enabled and started
//   OnDisable  when it stops being active and enabled (deactivation, disabling, destruction)
//   OnDestroy  once when it is destroyed, only if it ran Awake
// Destroying is deferred to the end of the frame; deactivating is immediate.
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/math.h"

class GameObject;
class Component;
class Scene;
class Runtime;
class Collider;
struct Collision;
class Routine;
struct CoroutineHandle;

namespace detail {
// Shared between an object and the weak handles that point at it; outlives both.
struct LifeToken {
    int refs = 1;
    bool alive = true;
    void AddRef() { ++refs; }
    void Release() {
        if (--refs == 0) delete this;
    }
};

// A member function pointer, stored by value so that delayed calls can be keyed and cancelled by it.
struct MethodKey {
    alignas(8) unsigned char bytes[16] = {};
    bool operator==(const MethodKey& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
    template <class T>
    static MethodKey Of(void (T::*fn)()) {
        static_assert(sizeof(fn) <= sizeof(MethodKey::bytes));
        MethodKey k;
        std::memcpy(k.bytes, &fn, sizeof(fn));
        return k;
    }
    template <class T>
    void (T::*As() const)() {
        void (T::*fn)();
        std::memcpy(&fn, bytes, sizeof(fn));
        return fn;
    }
};
using MethodThunk = void (*)(Component*, const MethodKey&);
}  // namespace detail

// Base of everything a weak handle can point at.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    detail::LifeToken* lifeToken() const { return token_; }
    uint32_t instanceId() const { return id_; }

    // Deferred to the end of the frame. Destroying an object destroys its children and components.
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    // Moves the object's root into the scene that survives scene changes.
    static void DontDestroyOnLoad(GameObject* object);

protected:
    void MarkDead() { token_->alive = false; }

private:
    detail::LifeToken* token_;
    uint32_t id_;
};

// A weak handle: reads as empty once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), tok_(p ? p->lifeToken() : nullptr) {
        if (tok_) tok_->AddRef();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}
    Ref(const Ref& o) : ptr_(o.ptr_), tok_(o.tok_) {
        if (tok_) tok_->AddRef();
    }
    Ref(Ref&& o) noexcept : ptr_(o.ptr_), tok_(o.tok_) {
        o.ptr_ = nullptr;
        o.tok_ = nullptr;
    }
    Ref& operator=(Ref o) noexcept {
        std::swap(ptr_, o.ptr_);
        std::swap(tok_, o.tok_);
        return *this;
    }
    ~Ref() {
        if (tok_) tok_->Release();
    }

    T* get() const { return (tok_ && tok_->alive) ? ptr_ : nullptr; }
    // Reaching through a handle whose target is gone is a bug in the caller, who tests the handle
    // first (`if (ref) ref->...`): debug builds stop there instead of handing back null.
    T* operator->() const {
        T* p = get();
        assert(p && "Ref: the target is destroyed or was never set; test the handle before using it");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() { *this = Ref(); }

private:
    T* ptr_ = nullptr;
    detail::LifeToken* tok_ = nullptr;
};

// A member function bound to the object it is called on through a weak handle, with any arguments
// bound by value: calling the result does nothing once that object is destroyed. Buttons, triggers
// and events are wired this way, so a listener that outlives its target (a dialog closed and
// destroyed while the scene lives, a panel rebuilt) is harmless.
//   button->onClick.AddListener(WeakCall(ui, &GameUI::PauseGame));
template <class T, class C, class R, class... P, class... A>
    requires std::is_base_of_v<C, T>
auto WeakCall(T* target, R (C::*method)(P...), A... args) {
    return [ref = Ref<T>(target), method, ... bound = std::move(args)] {
        if (T* t = ref.get()) (t->*method)(bound...);
    };
}

// Position, rotation and scale relative to a parent. World values are derived on demand, so a
// parent's move is seen by its children at once.
class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world pose; otherwise the local values are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
    const std::vector<Transform*>& children() const { return children_; }
    Transform* root();
    // Goes up whenever any transform anywhere gains, changes or loses its parent, so a reader that
    // noted parents and roots can tell they all still hold without walking up to them.
    static uint64_t hierarchyChanges() { return hierarchyChanges_; }
    Transform* Find(std::string_view childName) const;
    bool IsChildOf(const Transform* other) const;

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        Changed();
    }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = q.normalized();
        Changed();
    }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        Changed();
    }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) {
        localRotation_ = Quaternion::Euler(e);
        Changed();
    }

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(rotation()) * world; }
    Matrix4x4 localToWorldMatrix() const;
    // Goes up whenever the world pose may have changed (a change of this transform or of one
    // above it), so a reader that kept a pose can tell it is still current without comparing.
    uint32_t changes() const { return changes_; }

    void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }
    // Turns the transform about a world axis through a world point.
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    // Turns the forward axis towards a world point, the up axis as close to `worldUp` as it can be.
    void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());

private:
    friend class GameObject;
    friend class Runtime;
    static inline uint64_t hierarchyChanges_ = 0;
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_ = Vector3::one();

    // The world values are worked out from the parents at the first read after a change and kept
    // until the next one: most of a scene stands still, and its colliders and meshes are read every
    // step. A value is only ever fresh where the same value of every parent is fresh, so a change
    // stops going down at a transform that is stale already.
    enum Stale : uint8_t { kPosition = 1, kRotation = 2, kScale = 4, kMatrix = 8, kAll = 15 };
    void Changed();
    mutable uint8_t stale_ = kAll;
    uint32_t changes_ = 0;
    mutable Vector3 worldPosition_{};
    mutable Quaternion worldRotation_{};
    mutable Vector3 worldScale_ = Vector3::one();
    mutable Matrix4x4 worldMatrix_;
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return activeAndEnabled_; }
    bool destroyed() const { return destroyPending_ || !lifeToken()->alive; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // --- lifecycle ------------------------------------------------------------------------------
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics callbacks, after the step that found them.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*contact*/) {}

    // --- delayed and repeating calls, in scaled time, keyed by the member function ---------------
    template <class T>
    void Invoke(void (T::*fn)(), float delay) {
        ScheduleInvoke(detail::MethodKey::Of(fn), &CallThunk<T>, delay, -1.0f);
    }
    // The first call `delay` seconds from now, then every `interval` seconds. When one frame spans
    // several due times, the call runs once for each of them, in due order. An interval of zero or
    // less runs once a frame.
    template <class T>
    void InvokeRepeating(void (T::*fn)(), float delay, float interval) {
        ScheduleInvoke(detail::MethodKey::Of(fn), &CallThunk<T>, delay, interval <= 0.0f ? 0.0f : interval);
    }
    template <class T>
    void CancelInvoke(void (T::*fn)()) {
        CancelInvokeKey(detail::MethodKey::Of(fn));
    }
    void CancelInvoke();
    template <class T>
    bool IsInvoking(void (T::*fn)()) const {
        return IsInvokingKey(detail::MethodKey::Of(fn));
    }
    bool IsInvoking() const;

    // --- coroutines ------------------------------------------------------------------------------
    // Runs the routine at once up to its first wait. Only on an object that is active; the routine
    // stops when the object is deactivated or destroyed.
    CoroutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(CoroutineHandle handle);
    void StopAllCoroutines();

private:
    friend class GameObject;
    friend class Runtime;
    friend class Scheduler;
    friend class Object;

    template <class T>
    static void CallThunk(Component* c, const detail::MethodKey& key) {
        (static_cast<T*>(c)->*(key.As<T>()))();
    }
    void ScheduleInvoke(const detail::MethodKey& key, detail::MethodThunk thunk, float delay, float interval);
    void CancelInvokeKey(const detail::MethodKey& key);
    bool IsInvokingKey(const detail::MethodKey& key) const;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool activeAndEnabled_ = false;
    bool destroyPending_ = false;
    bool createdInFrame_ = false;
    bool hasUpdate_ = false, hasFixedUpdate_ = false, hasLateUpdate_ = false;
    std::vector<uint32_t> invokes_;  // scheduler entries of this component
    int coroutines_ = 0;             // running coroutines started on it
};

class GameObject : public Object {
public:
    // Creates an active object at the top level of the scene being built, or of the active scene.
    static GameObject* Create(std::string name);
    static GameObject* Create(std::string name, Transform* parent);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer = 0;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* c = owned.get();
        c->hasUpdate_ = !std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>;
        c->hasFixedUpdate_ = !std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>;
        c->hasLateUpdate_ = !std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>;
        Attach(std::move(owned));
        return c;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
        return out;
    }
    // This object, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    // This object, then its descendants depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* c = GetComponent<T>()) return c;
        for (Transform* child : transform_.children())
            if (T* c = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* c : GetComponents<T>()) out.push_back(c);
        for (Transform* child : transform_.children())
            child->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    bool destroyed() const { return destroyPending_ || !lifeToken()->alive; }

private:
    friend class Scene;
    friend class Runtime;
    friend class Transform;
    friend class Object;
    GameObject(std::string name, Scene* scene);
    void Attach(std::unique_ptr<Component> component);
    void RefreshActiveInHierarchy();

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    Scene* scene_ = nullptr;
    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}

// The first component of the type on an active object of the loaded scenes, in creation order.
template <class T>
T* FindObjectOfType();
