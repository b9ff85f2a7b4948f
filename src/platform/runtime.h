#pragma once
// The frame. One Runtime holds the clock, the scenes, the scheduler and the coroutines; a test makes
// its own and steps it by hand with an exact frame time. Frame(dt) runs, in this order:
//
//   1. Input        services' OnInput: platform events become pointer, key, axis and tilt state,
//                   and the UI event system turns them into clicks and press/drag/release
//   2. Physics      zero or more fixed steps: FixedUpdate, then services' OnFixedStep (the physics
//                   step, then its trigger and contact callbacks)
//   3. Start        for every component that is active and enabled and has not started
//   4. Update
//   5. Delayed calls and coroutines whose time has come
//   6. LateUpdate
//   7. Drawing      services' OnDraw (windowed only)
//   8. End of frame coroutines waiting for it, deferred destroys, a pending scene switch,
//                   services' OnEndOfFrame
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/scenes.h"

class Scheduler;
class CoroutineRunner;

// A facility that takes part in the frame (input, physics, UI events, audio, drawing, services).
class FrameService {
public:
    virtual ~FrameService() = default;
    virtual void OnInput() {}
    virtual void OnFixedStep(float /*dt*/) {}
    virtual void OnDraw() {}
    virtual void OnEndOfFrame() {}
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of this process (the most recently made one that still lives).
    static Runtime* current();

    void Frame(double realDeltaSeconds);

    void AddService(FrameService* service);
    void RemoveService(FrameService* service);

    void RequestQuit() { quitRequested_ = true; }
    // Destroys every object of the loaded scenes now, the survivors of scene changes too, with their
    // OnDisable and OnDestroy: the end of a run, while what those steps write to still exists.
    void UnloadAllScenes();
    bool quitRequested() const { return quitRequested_; }

    Clock& clock() { return clock_; }
    Scheduler& scheduler() { return *scheduler_; }
    CoroutineRunner& coroutines() { return *coroutines_; }
    bool inFrame() const { return inFrame_; }
    size_t runningCoroutines() const;
    size_t pendingInvokes() const;

    // --- scenes ---------------------------------------------------------------------------------
    void RegisterScene(std::string name, SceneBuilder builder) { sceneBuilders_[std::move(name)] = std::move(builder); }
    void RegisterTemplate(std::string name, TemplateBuilder builder) { templates_[std::move(name)] = std::move(builder); }
    // Called after every scene is built, before its objects come to life (scene art, test probes).
    void AddSceneBuiltHook(std::function<void(Scene&)> hook) { sceneBuiltHooks_.push_back(std::move(hook)); }
    bool HasScene(std::string_view name) const { return sceneBuilders_.find(std::string(name)) != sceneBuilders_.end(); }
    bool HasTemplate(std::string_view name) const { return templates_.find(std::string(name)) != templates_.end(); }
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    bool LoadSceneNow(std::string_view name);
    Scene* activeScene() const { return active_.get(); }
    Scene* persistentScene() const { return persistent_.get(); }
    // The scene that GameObject::Create puts new objects into.
    Scene* creationScene() const { return building_ ? building_ : active_.get(); }
    GameObject* InstantiateTemplate(std::string_view name, Scene* into, const Vector3* position = nullptr,
                                    const Quaternion* rotation = nullptr);
    GameObject* LoadTemplate(std::string_view name);
    Component* FindFirstActive(bool (*match)(Component*)) const;

    // --- object runtime (used by GameObject and Component) ------------------------------------
    void OnComponentAttached(Component* c);
    void OnBecameActiveAndEnabled(Component* c);
    void QueueDestroy(GameObject* object);
    void QueueDestroy(Component* component);
    void MoveToPersistent(GameObject* root);
    size_t liveComponentCount() const { return all_.size(); }

private:
    void RunStarts();
    void RunEndOfFrame();
    void ProcessDestroys();
    void ProcessSceneLoads();
    void BuildInto(Scene& scene, const std::string& name);
    void ActivateScene(Scene& scene);
    void UnloadScene(Scene& scene);
    void DestroyNow(GameObject* object);
    void CompactLists();

    Clock clock_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<CoroutineRunner> coroutines_;
    std::vector<FrameService*> services_;
    bool quitRequested_ = false;
    bool inFrame_ = false;
    bool listsDirty_ = false;

    std::map<std::string, SceneBuilder, std::less<>> sceneBuilders_;
    std::map<std::string, TemplateBuilder, std::less<>> templates_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> limbo_;  // templates loaded without placing
    Scene* building_ = nullptr;
    std::vector<std::shared_ptr<SceneLoadOperation>> pendingLoads_;
    std::vector<std::function<void(Scene&)>> sceneBuiltHooks_;

    std::vector<Component*> all_;
    std::vector<Component*> updates_, fixedUpdates_, lateUpdates_;
    std::vector<Component*> startQueue_, startNextFrame_;
    std::vector<GameObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    Runtime* previous_ = nullptr;
};
