#include "shell/splash.h"

#include "platform/clock.h"
#include "platform/ui_image.h"

void Splash::Update() {
    fade -= Time::deltaTime();
    // Opacity above 1 draws solid, below 0 not at all.
    splash->color = Color(1, 1, 1, fade);
    if (fade < 0) Object::Destroy(gameObject());
}
