/*
 * Drives the frame and owns the scenes, the scheduler and the coroutine runner. Frame runs its
 * stages in a fixed order, from input through physics, Start, Update, delayed calls, coroutines
 * and LateUpdate to drawing, and leaves queued destruction and scene loads to RunEndOfFrame.
 * Components register on being attached, and the lists made then decide who is called and in what
 * order. Anything destroyed must be marked dead and dropped from those lists by CompactLists
 * before its memory is freed. Scenes and templates are built while not live and activated once
 * complete.
 */
#include "platform/runtime.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/core/coroutine_runner.h"
#include "platform/core/scheduler.h"

namespace {
Runtime* g_current = nullptr;
}

Runtime* Runtime::current() { return g_current; }

// The new runtime becomes the current one and remembers the one before it, so runtimes can nest if
// they are destroyed in reverse order. Only limbo_ isn't live: what is built there gets no
// lifecycle calls.
Runtime::Runtime()
    : scheduler_(std::make_unique<Scheduler>()),
      coroutines_(std::make_unique<CoroutineRunner>()),
      active_(std::make_unique<Scene>("", true)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", true)),
      limbo_(std::make_unique<Scene>("", false)),
      previous_(g_current) {
    g_current = this;
    updates_.reserve(1024);
    fixedUpdates_.reserve(256);
    lateUpdates_.reserve(256);
}

Runtime::~Runtime() {
    // Comes first because destroying objects still calls the scheduler, the coroutine runner and,
    // through callbacks, Runtime::current().
    UnloadAllScenes();
    active_.reset();
    persistent_.reset();
    limbo_.reset();
    coroutines_.reset();
    scheduler_.reset();
    g_current = previous_;
}

void Runtime::UnloadAllScenes() {
    inFrame_ = false;
    UnloadScene(*active_);
    UnloadScene(*persistent_);
    CompactLists();
}

void Runtime::AddService(FrameService* service) {
    // A service added twice is called once; services are called in the order they were added.
    if (std::find(services_.begin(), services_.end(), service) == services_.end()) services_.push_back(service);
}
void Runtime::RemoveService(FrameService* service) {
    services_.erase(std::remove(services_.begin(), services_.end(), service), services_.end());
}

// ---- the frame ----------------------------------------------------------------------------------

void Runtime::Frame(double realDeltaSeconds) {
    inFrame_ = true;
    // Gives the number of fixed steps due, which may be none, so FixedUpdate can run several times
    // in one frame or not at all.
    const int steps = clock_.BeginFrame(realDeltaSeconds);
    const int64_t frame = clock_.frameCount;

    // 1. Input and UI events.
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnInput();

    // 2. Physics: FixedUpdate, the step, then its callbacks (the physics service dispatches them).
    for (int s = 0; s < steps; ++s) {
        clock_.inFixedStep = true;
        clock_.fixedTime += Clock::kFixedDeltaTime;
        // Components attached by a FixedUpdate lie past n and aren't called in this step.
        const size_t n = fixedUpdates_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = fixedUpdates_[i];
            // Start runs after physics, so a component that starts in this frame gets its first
            // FixedUpdate in a later one.
            if (c->activeAndEnabled_ && c->started_) c->FixedUpdate();
        }
        for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnFixedStep(static_cast<float>(Clock::kFixedDeltaTime));
        clock_.inFixedStep = false;
    }

    // 3. Start.
    RunStarts();

    // 4. Update. Components added during the loop are past `n` and wait for the next frame.
    {
        const size_t n = updates_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = updates_[i];
            if (c->activeAndEnabled_ && c->started_) c->Update();
        }
    }

    // 5. Delayed calls, then coroutines.
    scheduler_->RunDue(clock_.time);
    // Both times are passed along with the frame number, so that waits can be measured on either
    // clock.
    coroutines_->RunDue(frame, clock_.time, clock_.unscaledTime);

    // 6. LateUpdate.
    {
        const size_t n = lateUpdates_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = lateUpdates_[i];
            if (c->activeAndEnabled_ && c->started_) c->LateUpdate();
        }
    }

    // 7. Drawing.
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnDraw();

    // 8. End of frame.
    RunEndOfFrame();
    inFrame_ = false;
}

void Runtime::RunStarts() {
    // Components enabled by another's Start start in this same step, unless they were created
    // during this frame.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        // Cleared before the tests, so a component skipped here because it is disabled can queue
        // again when it is next enabled.
        c->startQueued_ = false;
        if (!c->activeAndEnabled_ || c->started_ || c->destroyPending_) continue;
        // Set before the call, so disabling and enabling itself inside Start doesn't queue it a
        // second time.
        c->started_ = true;
        c->Start();
    }
    startQueue_.clear();
}

void Runtime::RunEndOfFrame() {
    coroutines_->RunEndOfFrame(clock_.frameCount, clock_.time, clock_.unscaledTime);
    // Destroys run before the loads, so that queued objects go before a new scene arrives, and
    // again after them, because the new scene's Awake and OnEnable may have queued more.
    ProcessDestroys();
    ProcessSceneLoads();
    ProcessDestroys();
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnEndOfFrame();
    // What was created during this frame may start from the next one.
    for (Component* c : startNextFrame_) {
        // The mark goes even if the component is disabled now, so a later enable queues it
        // directly. One listed twice, after being switched off and on, is queued once thanks to
        // startQueued_.
        c->createdInFrame_ = false;
        if (c->activeAndEnabled_ && !c->started_ && !c->startQueued_ && !c->destroyPending_) {
            c->startQueued_ = true;
            startQueue_.push_back(c);
        }
    }
    startNextFrame_.clear();
    if (listsDirty_) CompactLists();
}

// ---- components ---------------------------------------------------------------------------------

void Runtime::OnComponentAttached(Component* c) {
    // Remembers whether a frame was running, since such a component must wait for the next frame
    // to start.
    c->createdInFrame_ = inFrame_;
    all_.push_back(c);
    // The flags are read only here, so they must be set before the component is attached. Order of
    // attachment becomes order of update.
    if (c->hasUpdate_) updates_.push_back(c);
    if (c->hasFixedUpdate_) fixedUpdates_.push_back(c);
    if (c->hasLateUpdate_) lateUpdates_.push_back(c);
}

void Runtime::OnBecameActiveAndEnabled(Component* c) {
    // Start runs once in a component's life; enabling it again doesn't queue it again.
    if (c->started_ || c->startQueued_) return;
    if (c->createdInFrame_) {
        startNextFrame_.push_back(c);
        return;
    }
    c->startQueued_ = true;
    startQueue_.push_back(c);
}

void Runtime::QueueDestroy(GameObject* object) { destroyObjects_.push_back(object); }
void Runtime::QueueDestroy(Component* component) { destroyComponents_.push_back(component); }

namespace {
// Lists parents before children, depth first: A with children B and C, where B has a child D,
// gives A, B, D, C.
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform().children()) CollectSubtree(child->gameObject(), out);
}
}  // namespace

void Runtime::ProcessDestroys() {
    // Callbacks may destroy more; keep going until nothing is left.
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        std::vector<Component*> comps;
        // Takes the batch out first, so that what callbacks queue goes into an empty list and is
        // handled in the next round.
        comps.swap(destroyComponents_);
        for (Component* c : comps) {
            if (!c->lifeToken()->alive) continue;
            GameObject* go = c->gameObject();
            if (go->destroyPending_) continue;  // goes with its object below
            coroutines_->StopAll(c);
            if (c->activeAndEnabled_) {
                c->activeAndEnabled_ = false;
                c->OnDisable();
            }
            // A component that never had its Awake gets no OnDestroy either.
            if (c->awoken_) c->OnDestroy();
            // After OnDestroy, so that a delayed call scheduled there is cancelled as well.
            scheduler_->CancelAll(c);
            // CompactLists drops only what is marked dead, so this must come before it.
            c->MarkDead();
            auto& v = go->components_;
            auto it = std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == c; });
            listsDirty_ = true;
            CompactLists();  // before the component's memory goes
            if (it != v.end()) v.erase(it);
        }
        std::vector<GameObject*> objects;
        objects.swap(destroyObjects_);
        for (GameObject* go : objects) {
            if (!go->lifeToken()->alive) continue;
            DestroyNow(go);
        }
    }
}

// Works in passes over the whole subtree: everything is disabled before the first OnDestroy, and
// nothing is marked dead until the last one has run. An OnDestroy can therefore still reach the
// other objects of the subtree.
void Runtime::DestroyNow(GameObject* go) {
    std::vector<GameObject*> subtree;
    CollectSubtree(go, subtree);
    for (GameObject* o : subtree) {
        // Makes Object::Destroy on this object do nothing when called from the callbacks below.
        o->destroyPending_ = true;
        for (auto& c : o->components_) {
            coroutines_->StopAll(c.get());
            if (c->activeAndEnabled_) {
                c->activeAndEnabled_ = false;
                c->OnDisable();
            }
        }
    }
    for (GameObject* o : subtree)
        for (auto& c : o->components_)
            if (c->awoken_ && c->lifeToken()->alive) c->OnDestroy();
    for (GameObject* o : subtree) {
        for (auto& c : o->components_) {
            scheduler_->CancelAll(c.get());
            c->MarkDead();
        }
        o->MarkDead();
    }
    // Only the top object needs unlinking, since the links further down go with the subtree.
    // Without it the parent would keep a pointer to freed memory.
    if (Transform* p = go->transform().parent()) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &go->transform()), sib.end());
        go->transform().parent_ = nullptr;
        ++Transform::hierarchyChanges_;
        go->transform().Changed();
    }
    listsDirty_ = true;
    // Reads each component's life token, so it has to run while the components still exist.
    CompactLists();
    // The objects' memory goes with their scene's list.
    for (GameObject* o : subtree) {
        auto& objs = o->scene_->objects_;
        auto it = std::find_if(objs.begin(), objs.end(), [&](const auto& p) { return p.get() == o; });
        if (it != objs.end()) {
            // Moved out first, so the object's destructor runs at the end of this block, when the
            // list is already in order again.
            std::unique_ptr<GameObject> doomed = std::move(*it);
            objs.erase(it);
        }
    }
}

void Runtime::CompactLists() {
    if (!listsDirty_) return;
    auto dead = [](Component* c) { return !c->lifeToken()->alive; };
    for (auto* v : {&all_, &updates_, &fixedUpdates_, &lateUpdates_, &startQueue_, &startNextFrame_})
        v->erase(std::remove_if(v->begin(), v->end(), dead), v->end());
    listsDirty_ = false;
}

// Goes in order of attachment and doesn't test whether the component itself is enabled; only its
// object must be active, in a live scene.
Component* Runtime::FindFirstActive(bool (*match)(Component*)) const {
    for (Component* c : all_) {
        if (!c->lifeToken()->alive || c->destroyPending_) continue;
        GameObject* go = c->gameObject();
        if (!go->activeInHierarchy() || !go->scene()->live()) continue;
        if (match(c)) return c;
    }
    return nullptr;
}

// ---- scenes -------------------------------------------------------------------------------------

void Runtime::MoveToPersistent(GameObject* root) {
    Scene* from = root->scene_;
    if (from == persistent_.get()) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    for (GameObject* o : subtree) {
        auto& objs = from->objects_;
        auto it = std::find_if(objs.begin(), objs.end(), [&](const auto& p) { return p.get() == o; });
        // A descendant held by another scene isn't in this list and stays where it is.
        if (it == objs.end()) continue;
        persistent_->objects_.push_back(std::move(*it));
        objs.erase(it);
        o->scene_ = persistent_.get();
    }
}

// Steers creation into the scene while its builder and then the hooks run, and restores the
// earlier target so builds can nest. The name must be registered, as the lookup isn't checked;
// LoadSceneAsync turns unknown names away first.
void Runtime::BuildInto(Scene& scene, const std::string& name) {
    Scene* saved = building_;
    building_ = &scene;
    sceneBuilders_.find(name)->second(scene);
    for (auto& hook : sceneBuiltHooks_) hook(scene);
    building_ = saved;
}

// The operation returned is never null. For an unknown name it is failed and done at once, so
// waiting for done still ends; otherwise the scene is built at the end of a frame.
std::shared_ptr<SceneLoadOperation> Runtime::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = std::string(name);
    if (!HasScene(name)) {
        Log::Error("ERROR: Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
        op->failed_ = true;
        op->done_ = true;
        return op;
    }
    pendingLoads_.push_back(op);
    return op;
}

bool Runtime::LoadSceneNow(std::string_view name) {
    auto op = LoadSceneAsync(name);
    if (op->failed_) return false;
    // Taken out of the queue again, or the end of the frame would load the scene a second time.
    pendingLoads_.erase(std::remove(pendingLoads_.begin(), pendingLoads_.end(), op), pendingLoads_.end());
    op->allowSceneActivation = true;
    op->staged_ = std::make_unique<Scene>(op->name_, false);
    // The new scene is built before the old one is unloaded, so both exist for a moment.
    BuildInto(*op->staged_, op->name_);
    UnloadScene(*active_);
    CompactLists();
    active_ = std::move(op->staged_);
    ActivateScene(*active_);
    op->done_ = true;
    return true;
}

void Runtime::ProcessSceneLoads() {
    if (pendingLoads_.empty()) return;
    std::vector<std::shared_ptr<SceneLoadOperation>> loads;
    // Loads requested by builders or callbacks, and those put back below, land in the emptied list
    // and wait for the next call.
    loads.swap(pendingLoads_);
    for (auto& op : loads) {
        // A load held back by allowSceneActivation is built once and then kept staged until it is
        // let in.
        if (!op->built_) {
            op->staged_ = std::make_unique<Scene>(op->name_, false);
            BuildInto(*op->staged_, op->name_);
            op->built_ = true;
        }
        if (!op->allowSceneActivation) {
            pendingLoads_.push_back(op);
            continue;
        }
        // With two loads ready in one frame both are activated in turn, and the later one remains.
        UnloadScene(*active_);
        ProcessDestroys();
        active_ = std::move(op->staged_);
        ActivateScene(*active_);
        op->done_ = true;
    }
}

void Runtime::ActivateScene(Scene& scene) {
    // Must come first: RefreshActiveInHierarchy runs lifecycle steps only in a live scene.
    scene.live_ = true;
    // Roots in creation order; each activation walks its own subtree.
    const std::vector<GameObject*> roots = scene.rootObjects();
    for (GameObject* root : roots) {
        if (!root->lifeToken()->alive || root->destroyPending_) continue;
        if (!root->activeSelf_) continue;
        root->activeInHierarchy_ = false;  // flags were computed while the scene was not live
        std::vector<GameObject*> subtree;
        CollectSubtree(root, subtree);
        // RefreshActiveInHierarchy returns early when the flag already has the right value, so a
        // child still marked active would never get its Awake.
        for (GameObject* o : subtree) o->activeInHierarchy_ = false;
        root->RefreshActiveInHierarchy();
    }
}

// Destroys the roots, each with its subtree, at once instead of queueing them.
void Runtime::UnloadScene(Scene& scene) {
    std::vector<GameObject*> roots = scene.rootObjects();
    for (GameObject* root : roots)
        if (root->lifeToken()->alive) DestroyNow(root);
    scene.objects_.clear();
}

GameObject* Runtime::InstantiateTemplate(std::string_view name, Scene* into, const Vector3* position,
                                         const Quaternion* rotation) {
    auto it = templates_.find(std::string(name));
    if (it == templates_.end()) {
        Log::Error("ERROR: Template '" + std::string(name) + "' does not exist");
        return nullptr;
    }
    Scene* saved = building_;
    // Objects the builder creates must land in the target scene, which for LoadTemplate isn't the
    // one in use.
    if (into != creationScene()) building_ = into;
    // Built while its scene is not yet told about it, so its lifecycle starts when it is complete.
    const bool wasLive = into->live_;
    into->live_ = false;
    GameObject* go = it->second(*into);
    into->live_ = wasLive;
    building_ = saved;
    // Placed before its lifecycle runs, so Awake already sees where it stands.
    if (go && position) go->transform().SetPosition(*position);
    if (go && rotation) go->transform().SetRotation(*rotation);
    // In a scene that isn't live nothing more happens, so a template loaded into limbo_ stays
    // asleep. The flags are reset for the same reason as in ActivateScene.
    if (go && wasLive && go->activeSelf_) {
        std::vector<GameObject*> subtree;
        CollectSubtree(go, subtree);
        for (GameObject* o : subtree) o->activeInHierarchy_ = false;
        go->RefreshActiveInHierarchy();
    }
    return go;
}

// Builds a new object on each call; nothing is looked up from earlier loads.
GameObject* Runtime::LoadTemplate(std::string_view name) { return InstantiateTemplate(name, limbo_.get()); }

// ---- Scene --------------------------------------------------------------------------------------

Scene::~Scene() = default;

std::vector<GameObject*> Scene::rootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& o : objects_)
        if (!o->transform().parent()) roots.push_back(o.get());
    return roots;
}

// Inactive objects and children are found too; among equal names the first in the scene's list
// wins.
GameObject* Scene::Find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o->name() == name) return o.get();
    return nullptr;
}

// ---- static facades -----------------------------------------------------------------------------

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
    Runtime::current()->RegisterScene(std::move(name), std::move(builder));
}
bool SceneManager::HasScene(std::string_view name) { return Runtime::current()->HasScene(name); }
std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    return Runtime::current()->LoadSceneAsync(name);
}
bool SceneManager::LoadSceneNow(std::string_view name) { return Runtime::current()->LoadSceneNow(name); }
Scene* SceneManager::activeScene() { return Runtime::current()->activeScene(); }
std::string SceneManager::activeSceneName() { return Runtime::current()->activeScene()->name(); }

void Templates::Register(std::string name, TemplateBuilder builder) {
    Runtime::current()->RegisterTemplate(std::move(name), std::move(builder));
}
bool Templates::Has(std::string_view name) { return Runtime::current()->HasTemplate(name); }
GameObject* Templates::Instantiate(std::string_view name) {
    Runtime* r = Runtime::current();
    return r->InstantiateTemplate(name, r->creationScene());
}
// The position and rotation are in world space and are applied before Awake.
GameObject* Templates::Instantiate(std::string_view name, Vector3 position, Quaternion rotation) {
    Runtime* r = Runtime::current();
    return r->InstantiateTemplate(name, r->creationScene(), &position, &rotation);
}
GameObject* Templates::Load(std::string_view name) { return Runtime::current()->LoadTemplate(name); }

Component* detail::FindFirstActive(bool (*match)(Component*)) { return Runtime::current()->FindFirstActive(match); }

size_t Runtime::runningCoroutines() const { return coroutines_->running(); }
size_t Runtime::pendingInvokes() const { return scheduler_->pending(); }
