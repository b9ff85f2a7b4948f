#include "platform/horse.h"
#include "platform/input.h"

void HorseKeyboardInput::Update() {
    if (!locomotion) locomotion = GetComponent<Locomotion>();
    Locomotion* l = locomotion.get();
    if (!l) return;
    if (Input::GetKeyDown(KeyCode::W) || Input::GetKeyDown(KeyCode::UpArrow)) l->GearUp();
    if (Input::GetKeyDown(KeyCode::S) || Input::GetKeyDown(KeyCode::DownArrow)) l->GearDown();
    if (Input::GetKeyDown(KeyCode::Space)) l->Jump();
}
