#include "shell/scene_loader.h"

#include "common/scene_names.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/scenes.h"

void SceneLoader::LoadScene(std::string sceneName) {
    // The next scene must start with time running and sound playing, whatever pause we leave.
    Time::SetTimeScale(1.0f);
    AudioEngine::Get().SetPaused(false);
    sceneToLoad = std::move(sceneName);
    Templates::Instantiate(scene_names::kSceneLoaderTemplate);
}

std::string SceneLoader::CurrentSceneName() { return SceneManager::activeSceneName(); }

void SceneLoader::Start() {
    // The platform switches over by itself once the scene is ready; the loading screen goes with
    // the old scene, so there is nothing to wait for here.
    auto load = SceneManager::LoadSceneAsync(sceneToLoad);
    load->allowSceneActivation = true;
}
