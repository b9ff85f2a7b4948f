/*
 * Polls every frame and reacts to the press, not to holding.
 */
#include "progression/quit.h"

#include "platform/device.h"
#include "platform/input.h"

void Quit::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) Application::Quit();
}
