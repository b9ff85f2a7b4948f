/*
 * Shows one horse and its panel at a time, picked by a static index that outlives the component.
 */
#include "progression/home_camera.h"

#include "progression/wrap_around.h"

void HomeCamera::ShowSelected(bool shown) {
    const size_t i = static_cast<size_t>(horseIndex);
    if (i < horses.size() && horses[i]) horses[i]->SetActive(shown);
    if (i < horsesInfo.size() && horsesInfo[i]) horsesInfo[i]->SetActive(shown);
}

void HomeCamera::Start() {
    if (selectLevel) {
        // The flag is static too, so it is cleared here to act for one opening only.
        selectLevel = false;
        mainMenu->SetActive(false);
        levelSelection->SetActive(true);
    }
    ShowSelected(true);
}

void HomeCamera::Page(int step) {
    // Hidden first, while horseIndex still names the old horse.
    ShowSelected(false);
    horseIndex = WrapAround(horseIndex, step, horses.size());
    ShowSelected(true);
}

void HomeCamera::Next() { Page(1); }
void HomeCamera::Previous() { Page(-1); }
