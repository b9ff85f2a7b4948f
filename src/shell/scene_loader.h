#pragma once
// Every change of scene goes through SceneLoader::LoadScene: it lifts any pause and puts up the
// loading screen (template "SceneLoader", whose root carries this component). The loading screen
// starts the background load on its first frame and goes with the old scene.
#include <string>

#include "platform/objects.h"

class Image;
class RectTransform;

class SceneLoader : public Component {
public:
    // Drawn by the template; the loader never moves or fills them.
    Ref<RectTransform> horse;
    Ref<Image> image;

    // The scene the next loading screen loads. Read on that screen's first frame, not at the call.
    static inline std::string sceneToLoad;

    static void LoadScene(std::string sceneName);
    static std::string CurrentSceneName();

    void Start() override;

    static void ResetStatics() { sceneToLoad.clear(); }
};
