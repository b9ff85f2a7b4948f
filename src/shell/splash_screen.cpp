/*
 * Runs the overlay from waking to removal. Awake restores running time and sound, Start launches
 * Run, and Run waits if needed before CloseSplash. Update only moves the bar, which never decides
 * when to close.
 */
#include "shell/splash_screen.h"

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/math.h"
#include "platform/ui_canvas.h"
#include "platform/ui_image.h"

void SplashScreen::Awake() {
    Time::SetTimeScale(1.0f);
    AudioEngine::Get().SetPaused(false);
    if (Canvas* canvas = GetComponent<Canvas>()) canvas->SetEnabled(true);
}

void SplashScreen::Update() {
    // After 2 seconds progress is about 4 of 30, so the bar closes near 13 percent full.
    progress = Mathf::MoveTowards(progress, maximumDuration, 2.0f * Time::deltaTime());
    progressBar->fillAmount = progress / maximumDuration;
}

void SplashScreen::Start() { StartCoroutine(Run()); }

Routine SplashScreen::Run() {
    if (!splashDone) co_await WaitForSeconds{minimumDuration};
    CloseSplash();
}

void SplashScreen::CloseSplash() {
    // Noted first: deactivating the overlay ends this sequence.
    splashDone = true;
    gameObject()->SetActive(false);
    if (signIn) signIn();
    Object::Destroy(gameObject());
}
