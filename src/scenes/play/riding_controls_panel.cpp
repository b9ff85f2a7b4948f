#include "scenes/play/riding_controls_panel.h"

#include "levelplay/game_manager.h"
#include "platform/horse.h"
#include "platform/ui_build.h"
#include "platform/ui_rect_transform.h"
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
    // Low in the right-hand corner, under the thumb and below the horizon, where the next fence
    // never shows: a turn brings it in from the side at the horizon's height, and the ground just
    // beside the camera holds only fences already passed.
    RectTransform* riding = UiBuild::Rect(canvas, "RidingControls", UiAnchors::Stretch(), {0, 0}, {0, 0});
    ClickButton(riding, "GearUpButton", UiAnchors::BottomRight(), {-20, 236}, {124, 76}, "Faster",
                OnRiddenHorse(&Locomotion::GearUp));
    ClickButton(riding, "GearDownButton", UiAnchors::BottomRight(), {-20, 145}, {124, 76}, "Slower",
                OnRiddenHorse(&Locomotion::GearDown));
    ClickButton(riding, "JumpButton", UiAnchors::BottomRight(), {-20, 20}, {124, 110}, "Jump",
                OnRiddenHorse(&Locomotion::Jump));
    riding->gameObject()->SetActive(false);
    joystick->riderUI = riding->gameObject();
}
