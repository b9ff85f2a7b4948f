/*
 * Waits through the frames until the play scene is active, then creates one rider object and
 * clears pending_, so later rides get none.
 */
#include "app/window/autopilot_placement.h"

#include "app/autopilot.h"
#include "app/human_rider.h"
#include "common/scene_names.h"
#include "platform/scenes.h"

void AutopilotPlacement::AfterFrame() {
    if (!pending_ || SceneManager::activeSceneName() != scene_names::kPlay) return;
    if (human_)
        GameObject::Create("HumanRider")->AddComponent<HumanRider>()->seed = seed_;
    else
        GameObject::Create("Autopilot")->AddComponent<Autopilot>();
    pending_ = false;
}
