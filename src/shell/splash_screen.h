#pragma once
// The start-up overlay of the home scene. The first time in a run of the app it covers the menu
// for minimumDuration seconds with a growing bar; on every later home scene it closes on its first
// frame. Closing runs the game-services sign-in hook the scene gives it (signIn): the sign-in
// belongs to the online layer, above this one.
#include <functional>

#include "platform/coroutine.h"
#include "platform/objects.h"

class Image;

class SplashScreen : public Component {
public:
    // True once an overlay has closed in this run of the app; never reset.
    static inline bool splashDone = false;

    float minimumDuration = 2.0f;
    // The bar's full scale: progress climbs toward it at twice the clock's pace.
    float maximumDuration = 30.0f;
    Ref<Image> progressBar;
    float progress = 0.0f;
    // Run once each time an overlay closes; the home scene sets it to GPGSManager::SignIn.
    std::function<void()> signIn;

    void Awake() override;
    void Start() override;
    void Update() override;

    static void ResetStatics() { splashDone = false; }

private:
    Routine Run();
    void CloseSplash();
};
