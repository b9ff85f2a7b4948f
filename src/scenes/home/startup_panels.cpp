#include "platform/ui_build.h"
#include "platform/ui_canvas.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "scenes/home/home_panels.h"
#include "online/gpgs_manager.h"
#include "shell/splash.h"
#include "shell/splash_screen.h"

namespace {
constexpr int kOverlayLayer = 80;
// Beneath the menu's canvas (order 0), over the stable: the title fades out behind the menu and
// the tutorial, which are readable from the moment the overlay closes.
constexpr int kTitleLayer = -10;
// The title picture stays solid while the overlay is up, then fades over a second.
constexpr float kTitleFade = 3.0f;
}  // namespace

GameObject* BuildStartupOverlay() {
    Canvas* canvas = UiBuild::Canvas("StartupOverlay", {1280, 720}, 0.5f, kOverlayLayer);
    // The overlay turns its own canvas on as it is created.
    canvas->SetEnabled(false);
    UiBuild::Panel(canvas, "Background", UiAnchors::Stretch(), {0, 0}, {0, 0}, Color(0.12f, 0.2f, 0.14f, 1),
                   "loading_background");
    UiBuild::Panel(canvas, "HorseIcon", UiAnchors::Center(), {0, 70}, {180, 135}, Color::white(), "horse_icon");
    UiBuild::Label(canvas, "Title", UiAnchors::Center(), {0, -40}, {900, 90}, "Clear Round", 68);
    UiBuild::Panel(canvas, "BarBack", UiAnchors::Center(), {0, -120}, {600, 26}, Color(0.05f, 0.05f, 0.05f, 1));
    Image* bar = UiBuild::Panel(canvas, "ProgressBar", UiAnchors::Center(), {0, -120}, {600, 26},
                                Color(0.95f, 0.75f, 0.2f, 1));
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillAmount = 0;
    auto* overlay = canvas->gameObject()->AddComponent<SplashScreen>();
    overlay->progressBar = bar;
    overlay->signIn = &GPGSManager::SignIn;
    return canvas->gameObject();
}

GameObject* BuildTitlePicture() {
    Canvas* canvas = UiBuild::Canvas("TitlePicture", {1280, 720}, 0.5f, kTitleLayer);
    Image* picture = UiBuild::Panel(canvas, "Picture", UiAnchors::Stretch(), {0, 0}, {0, 0}, Color::white(),
                                    "title_card");
    picture->raycastTarget = false;
    auto* splash = canvas->gameObject()->AddComponent<Splash>();
    splash->splash = picture;
    splash->fade = kTitleFade;
    return canvas->gameObject();
}
