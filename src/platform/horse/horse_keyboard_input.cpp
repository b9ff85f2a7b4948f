#include "platform/horse.h"
#include "platform/input.h"

void HorseKeyboardInput::Update() {
    if (!locomotion) locomotion = GetComponent<Locomotion>();
    Locomotion* l = locomotion.get();
    if (!l) return;
    if (Input::GetKeyDown(KeyCode::W) || Input::GetKeyDown(KeyCode::UpArrow)) l->GearUp();
    if (Input::GetKeyDown(KeyCode::S) || Input::GetKeyDown(KeyCode::DownArrow)) l->GearDown();
    if (Input::GetKeyDown(KeyCode::Space)) l->Jump();
    const float h = Input::GetAxis("Horizontal");
    if (h != 0.0f || steeringByKeys_) {
        Vector2 v = l->steering.Value();
        v.x = h;
        l->steering.SetValue(v);
        steeringByKeys_ = h != 0.0f;
    }
}
