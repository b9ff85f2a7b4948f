#include "progression/home_camera.h"

void HomeCamera::ShowSelected(bool shown) {
    const size_t i = static_cast<size_t>(horseIndex);
    if (i < horses.size() && horses[i]) horses[i]->SetActive(shown);
    if (i < horsesInfo.size() && horsesInfo[i]) horsesInfo[i]->SetActive(shown);
}

void HomeCamera::Start() {
    if (selectLevel) {
        selectLevel = false;
        mainMenu->SetActive(false);
        levelSelection->SetActive(true);
    }
    ShowSelected(true);
}

void HomeCamera::Next() {
    ShowSelected(false);
    ++horseIndex;
    if (horseIndex == static_cast<int>(horses.size())) horseIndex = 0;
    ShowSelected(true);
}

void HomeCamera::Previous() {
    ShowSelected(false);
    --horseIndex;
    if (horseIndex < 0) horseIndex = static_cast<int>(horses.size()) - 1;
    ShowSelected(true);
}
