/*
 * While enabled, hides the rider chosen in RiderSelection and shows the price of the horse chosen
 * in HomeCamera.
 */
#include "progression/horse_selection.h"

#include "platform/ui_text.h"
#include "progression/amount_text.h"
#include "progression/home_camera.h"
#include "progression/rider_selection.h"

void HorseSelection::ShowRider(bool shown) {
    const size_t i = static_cast<size_t>(RiderSelection::riderIndex);
    if (i < riders.size() && riders[i]) riders[i]->SetActive(shown);
}

void HorseSelection::OnEnable() {
    ShowRider(false);
    UpdateInfo();
}

void HorseSelection::OnDisable() { ShowRider(true); }

// Reads horseIndex only when called, so the price follows a change of horse only after another
// call.
void HorseSelection::UpdateInfo() {
    const size_t i = static_cast<size_t>(HomeCamera::horseIndex);
    if (i < costs.size()) costLabel->text = AmountText(costs[i]);
    buyButton->SetActive(false);
    nextButton->SetActive(true);
}
