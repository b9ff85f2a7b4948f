#include "scenes/play/riding_controls_panel.h"

#include "levelplay/game_manager.h"
#include "platform/horse.h"
#include "riding/steering_joystick.h"
#include "scenes/scene_builders.h"

namespace {
// Looked up at the press: the ridden horse is chosen after the panel is built.
template <class R>
std::function<void()> OnRiddenHorse(R (Locomotion::*act)()) {
    return [act] {
        GameManager* gm = GameManager::instance;
        if (!gm || !gm->rider) return;
        if (auto* legs = gm->rider->GetComponent<Locomotion>()) (legs->*act)();
    };
}
}  // namespace

void BuildRidingControlsPanel(const Component* canvas, SteeringJoystick* joystick) {
    RectTransform* riding = UiBuild::Rect(canvas, "RidingControls", UiAnchors::Stretch(), {0, 0}, {0, 0});
    ClickButton(riding, "GearUpButton", UiAnchors::Right(), {-90, 130}, {130, 100}, "Faster",
                OnRiddenHorse(&Locomotion::GearUp));
    ClickButton(riding, "GearDownButton", UiAnchors::Right(), {-90, 10}, {130, 100}, "Slower",
                OnRiddenHorse(&Locomotion::GearDown));
    ClickButton(riding, "JumpButton", UiAnchors::Right(), {-90, -110}, {130, 100}, "Jump",
                OnRiddenHorse(&Locomotion::Jump));
    riding->gameObject()->SetActive(false);
    joystick->riderUI = riding->gameObject();
}
