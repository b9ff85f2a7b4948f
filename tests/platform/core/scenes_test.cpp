// Scene loading, survivors, templates, and unknown names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/coroutine.h"
#include "platform/log.h"
#include "platform/objects.h"
#include "platform/runtime.h"
#include "platform/scenes.h"

namespace {

// Filled by each Marker in call order and shared by the tests here. Tests clear it midway so that
// the next comparison covers just the steps after that point.
std::vector<std::string> g_events;

struct Marker : Component {
    explicit Marker(std::string i) : id(std::move(i)) {}
    std::string id;
    void Awake() override { g_events.push_back(id + ".Awake"); }
    void Start() override { g_events.push_back(id + ".Start"); }
    void OnDisable() override { g_events.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(id + ".OnDestroy"); }
};

class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        Log::SetEchoToStderr(false);
        SceneManager::RegisterScene("One", [](Scene&) { GameObject::Create("one")->AddComponent<Marker>("one"); });
        SceneManager::RegisterScene("Two", [](Scene&) { GameObject::Create("two")->AddComponent<Marker>("two"); });
        Templates::Register("Thing", [](Scene&) {
            auto* go = GameObject::Create("thing");
            go->AddComponent<Marker>("thing");
            return go;
        });
    }
    void TearDown() override { Log::SetEchoToStderr(true); }
    // Constructed before SetUp and destroyed after TearDown, so it spans the whole test.
    Runtime rt;
};

TEST_F(Scenes, AsyncLoadSwitchesAtTheEndOfAFrameOnceAllowed) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("One"));
    rt.Frame(0.02);
    g_events.clear();
    // Loading and switching are separate steps: allowSceneActivation starts out false, so the
    // built scene waits and runs no Awake.
    auto op = SceneManager::LoadSceneAsync("Two");
    rt.Frame(0.02);
    EXPECT_EQ(SceneManager::activeSceneName(), "One");  // built, waiting for permission
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(g_events.empty());  // nothing of the new scene ran yet
    op->allowSceneActivation = true;
    rt.Frame(0.02);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::activeSceneName(), "Two");
    // The old scene is torn down before the new objects awake, and Start waits for the following
    // frame.
    EXPECT_EQ(g_events, (std::vector<std::string>{"one.OnDisable", "one.OnDestroy", "two.Awake"}));
    rt.Frame(0.02);
    EXPECT_EQ(g_events.back(), "two.Start");
}

TEST_F(Scenes, SurvivorsKeepThroughLoadsAndReloadGivesAFreshCopy) {
    SceneManager::LoadSceneNow("One");
    auto* keeper = GameObject::Create("keeper");
    Object::DontDestroyOnLoad(keeper);
    // A Ref tests false once its object is destroyed, which is how the checks below tell the
    // survivor from the old copy; a raw pointer would not show it.
    Ref<GameObject> keep(keeper);
    Ref<GameObject> oldOne(SceneManager::activeScene()->Find("one"));
    auto op = SceneManager::LoadSceneAsync(SceneManager::activeSceneName());
    op->allowSceneActivation = true;
    rt.Frame(0.02);
    EXPECT_TRUE(keep);
    EXPECT_FALSE(oldOne);
    EXPECT_NE(SceneManager::activeScene()->Find("one"), nullptr);
}

TEST_F(Scenes, UnknownNamesAreClearErrorsAndTheSceneGoesOn) {
    LogCapture log;
    SceneManager::LoadSceneNow("One");
    auto op = SceneManager::LoadSceneAsync("Nowhere");
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    // Permission on a failed load must have no effect: One stays active through the next frame.
    op->allowSceneActivation = true;
    rt.Frame(0.02);
    EXPECT_EQ(SceneManager::activeSceneName(), "One");
    EXPECT_EQ(Templates::Instantiate("Nothing"), nullptr);
    // One error is for the scene name and one for the template name.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains("Nowhere"));
    EXPECT_TRUE(log.Contains("Nothing"));
}

TEST_F(Scenes, TemplatesInstantiateLiveOrLoadWithoutLifecycle) {
    SceneManager::LoadSceneNow("One");
    g_events.clear();
    GameObject* placed = Templates::Instantiate("Thing", {1, 2, 3}, Quaternion::identity());
    EXPECT_EQ(placed->transform().position(), Vector3(1, 2, 3));
    // Awake runs inside Instantiate; Start is absent because no frame has run yet.
    EXPECT_EQ(g_events, (std::vector<std::string>{"thing.Awake"}));
    g_events.clear();
    GameObject* loaded = Templates::Load("Thing");
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->GetComponent<Marker>(), nullptr);
    auto op = SceneManager::LoadSceneAsync("Two");
    op->allowSceneActivation = true;
    rt.Frame(0.02);
    // The first frame switches scenes and the second lets Start run, so a late Awake on the loaded
    // object would show in g_events.
    rt.Frame(0.02);
    // The loaded one ran nothing and outlives scene changes; the placed one went with its scene.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "thing.Awake"), 0);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "thing.OnDestroy"), 1);
    EXPECT_NE(loaded->GetComponent<Marker>(), nullptr);
    // The loaded object also holds a Marker, so the search has to pass over it to find the one in
    // scene Two.
    EXPECT_EQ(FindObjectOfType<Marker>()->id, "two");
}

TEST_F(Scenes, EmptyObjectWithComponentAwakesAtOnce) {
    SceneManager::LoadSceneNow("One");
    g_events.clear();
    GameObject::Create("made")->AddComponent<Marker>("made");
    EXPECT_EQ(g_events, (std::vector<std::string>{"made.Awake"}));
}

TEST_F(Scenes, CoroutineAwaitsASceneLoad) {
    struct Loader : Component {
        bool resumed = false;
        Routine Go() {
            auto op = SceneManager::LoadSceneAsync("Two");
            op->allowSceneActivation = true;
            co_await op;
            resumed = true;
        }
    };
    SceneManager::LoadSceneNow("One");
    auto* keeper = GameObject::Create("k");
    // The loader has to outlive the switch it waits for; otherwise the load would destroy it along
    // with scene One before resumed could be set.
    Object::DontDestroyOnLoad(keeper);
    auto* l = keeper->AddComponent<Loader>();
    l->StartCoroutine(l->Go());
    rt.Frame(0.02);
    EXPECT_EQ(SceneManager::activeSceneName(), "Two");
    // The switch comes at the end of the first frame, so the coroutine is given a second one to
    // carry on.
    rt.Frame(0.02);
    EXPECT_TRUE(l->resumed);
}

}  // namespace
