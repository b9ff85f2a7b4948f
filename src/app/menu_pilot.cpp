/*
 * Steers the home scene by looking again each time instead of following a script: an Update that
 * is not cooling down finds the panel on screen, presses at most one button, and reads the effect
 * on a later frame. No step is remembered, so it can take over from whichever panel the scene
 * opens on. The creator sets the four targets after adding the component; Stop ends all further
 * tapping.
 */
#include "app/menu_pilot.h"

#include "levelplay/game_manager.h"
#include "platform/input.h"
#include "platform/scenes.h"
#include "platform/ui_button.h"
#include "platform/ui_input.h"
#include "progression/home_camera.h"
#include "progression/rider_selection.h"

namespace {
constexpr int kTapGap = 3;

// Depth first below t, which is not itself tested. Hidden objects match too, so callers check
// activity themselves.
GameObject* FindIn(const Transform& t, const char* name) {
    for (Transform* c : t.children()) {
        if (c->gameObject()->name() == name) return c->gameObject();
        if (GameObject* g = FindIn(*c, name)) return g;
    }
    return nullptr;
}

GameObject* Panel(const char* name) {
    Scene* s = SceneManager::activeScene();
    GameObject* go = s ? s->Find(name) : nullptr;
    return go && go->activeInHierarchy() ? go : nullptr;
}

// A widget of a panel that is on screen and can be pressed.
Button* Pressable(const char* panel, const char* widget) {
    GameObject* p = Panel(panel);
    GameObject* w = p ? FindIn(p->transform(), widget) : nullptr;
    Button* b = w && w->activeInHierarchy() ? w->GetComponent<Button>() : nullptr;
    // A greyed-out button counts as absent, which is how Update learns that a level, chapter or
    // rider is locked.
    return b && b->interactable ? b : nullptr;
}
}  // namespace

void MenuPilot::Start() {
    input = InputSystem::current();
    // The scene's own first-frame steps (panels that run and hide) settle before the first look.
    cooldown = kTapGap;
}

void MenuPilot::Stop(std::string reason) {
    stuck = true;
    why = std::move(reason);
}

bool MenuPilot::TapIfShown(const char* panel, const char* widget) {
    Button* b = Pressable(panel, widget);
    // A miss leaves cooldown alone, so the caller may try another button in the same frame.
    if (!b) return false;
    UiInput::TapOn(*input, *b);
    cooldown = kTapGap;
    return true;
}

void MenuPilot::Update() {
    if (!input || stuck) return;
    // After a tap sets 3, the next two Updates return here (3 to 2, 2 to 1) and the third goes on.
    if (cooldown > 0 && --cooldown > 0) return;
    // Nothing can be pressed while the start-up overlay or a loading screen covers the menu.
    if (Panel("StartupOverlay") || Panel("SceneLoader")) return;
    // Dialogs are closed before any panel is handled; the first tap that succeeds ends the chain.
    if (TapIfShown("NotEnoughCashDialog", "CloseButton") || TapIfShown("TutorialPanel", "CloseButton") ||
        TapIfShown("SettingsPanel", "CloseButton"))
        return;
    if (Panel("LevelPanel")) {
        // Opened straight on the levels after a ride: of another chapter, go back and choose.
        if (GameManager::ChapterNo != chapter) {
            TapIfShown("LevelPanel", "BackButton");
            return;
        }
        const std::string button = "Level" + std::to_string(level);
        if (!TapIfShown("LevelPanel", button.c_str()))
            Stop("level " + std::to_string(level) + " of chapter " + std::to_string(chapter) + " is locked");
        return;
    }
    if (Panel("ChapterPanel")) {
        // Pages one way only, comparing again after each tap, until ChapterNo is the wanted one.
        if (GameManager::ChapterNo != chapter) {
            TapIfShown("ChapterPanel", "NextButton");
        } else if (!TapIfShown("ChapterPanel", "StartButton")) {
            Stop("chapter " + std::to_string(chapter) + " is locked");
        }
        return;
    }
    if (Panel("RiderPanel")) {
        if (RiderSelection::riderIndex != rider)
            TapIfShown("RiderPanel", "NextButton");
        else if (!TapIfShown("RiderPanel", "ChooseButton"))
            Stop("the rider chosen is not bought yet");
        return;
    }
    if (Panel("HorsePanel")) {
        // There is no Stop for horses: a button that cannot be pressed is simply tried again next
        // frame.
        if (HomeCamera::horseIndex != horse)
            TapIfShown("HorsePanel", "NextButton");
        else
            TapIfShown("HorsePanel", "ChooseButton");
        return;
    }
    TapIfShown("MainMenu", "PlayButton");
}
