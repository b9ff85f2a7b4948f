#pragma once
// Scenes and templates, registered by name as builder functions.
//
// Loading is asynchronous and single: the new scene is built at the end of the frame after the
// request and switched in at the end of the first frame on which activation is allowed. Every object
// of the old scene goes (OnDisable, OnDestroy), except those marked to survive scene changes.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coroutine.h"
#include "platform/objects.h"

class Scene {
public:
    explicit Scene(std::string name, bool live) : name_(std::move(name)), live_(live) {}
    ~Scene();
    const std::string& name() const { return name_; }
    // Objects of a live scene run their lifecycle; objects of a scene being built wait for it.
    bool live() const { return live_; }
    std::vector<GameObject*> rootObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    GameObject* Find(std::string_view name) const;  // first object with that name, active or not

private:
    friend class GameObject;
    friend class Runtime;
    friend class Object;
    std::string name_;
    bool live_;
    std::vector<std::unique_ptr<GameObject>> objects_;
};

class SceneLoadOperation : public AsyncOperation {
public:
    bool allowSceneActivation = false;
    bool isDone() const override { return done_; }
    float progress() const override { return done_ ? 1.0f : (built_ ? 0.9f : 0.0f); }
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return name_; }

private:
    friend class Runtime;
    std::string name_;
    bool built_ = false;
    bool done_ = false;
    bool failed_ = false;
    std::unique_ptr<Scene> staged_;
};

using SceneBuilder = std::function<void(Scene&)>;
using TemplateBuilder = std::function<GameObject*(Scene&)>;

class SceneManager {
public:
    static void RegisterScene(std::string name, SceneBuilder builder);
    static bool HasScene(std::string_view name);
    // An unknown name logs an error and returns an operation that has failed; the running scene goes on.
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    // Builds and switches at once (start-up and tests).
    static bool LoadSceneNow(std::string_view name);
    static Scene* activeScene();
    static std::string activeSceneName();
};

class Templates {
public:
    static void Register(std::string name, TemplateBuilder builder);
    static bool Has(std::string_view name);
    // A new copy at the top level of the active scene (or of the scene being built).
    static GameObject* Instantiate(std::string_view name);
    static GameObject* Instantiate(std::string_view name, Vector3 position, Quaternion rotation);
    // Builds the template without placing it: the object exists, runs no lifecycle step and lives
    // until the runtime ends.
    static GameObject* Load(std::string_view name);
};

namespace detail {
Component* FindFirstActive(bool (*match)(Component*));
}
template <class T>
T* FindObjectOfType() {
    return static_cast<T*>(
        detail::FindFirstActive([](Component* c) { return dynamic_cast<T*>(c) != nullptr; }));
}
