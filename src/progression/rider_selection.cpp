/*
 * Keeps the visible rider model in step with riderIndex, and derives the price and buttons from
 * that index and the stored purchase flags. Opening the panel hides the current horse and
 * refreshes the price; closing it brings the horse back.
 */
#include "progression/rider_selection.h"

#include "common/stored_keys.h"
#include "platform/store.h"
#include "platform/ui_text.h"
#include "progression/amount_text.h"
#include "progression/cash_bank.h"
#include "progression/home_camera.h"
#include "common/stored_keys.h"
#include "progression/wrap_around.h"

void RiderSelection::ShowRider(bool shown) {
    const size_t i = static_cast<size_t>(riderIndex);
    // A negative index turns into a huge size_t, so this one bound check rejects it too.
    if (i < riders.size() && riders[i]) riders[i]->SetActive(shown);
}

void RiderSelection::ShowHorse(bool shown) {
    const size_t i = static_cast<size_t>(HomeCamera::horseIndex);
    if (i < horses.size() && horses[i]) horses[i]->SetActive(shown);
}

void RiderSelection::Start() { ShowRider(true); }

void RiderSelection::OnEnable() {
    ShowHorse(false);
    UpdateInfo();
}

void RiderSelection::OnDisable() { ShowHorse(true); }

bool RiderSelection::RiderPurchased() const {
    // Free riders are owned without any stored flag; costs needs an entry for each riderIndex, as
    // the access is unchecked.
    if (costs[static_cast<size_t>(riderIndex)] <= 0) return true;
    return Store::HasKey(StoredKeys::RiderKey(riderIndex));
}

void RiderSelection::UpdateInfo() {
    costLabel->text = AmountText(costs[static_cast<size_t>(riderIndex)]);
    const bool owned = RiderPurchased();
    buyButton->SetActive(!owned);
    nextButton->SetActive(owned);
}

void RiderSelection::BuyRider() {
    const int price = costs[static_cast<size_t>(riderIndex)];
    if (price > CashBank::AccountBalance()) {
        errorDialog->SetActive(true);
        return;
    }
    CashBank::WithdrawCash(price);
    // RiderPurchased tests only that this key exists, so it must be written before UpdateInfo
    // swaps the buy button for the next button.
    Store::SetInt(StoredKeys::RiderKey(riderIndex), StoredKeys::kPresenceValue);
    Store::Save();
    UpdateInfo();
}

void RiderSelection::Page(int step) {
    // Hidden before the index moves, as ShowRider acts on the current index; with four riders, a
    // step of -1 from 0 lands on 3.
    ShowRider(false);
    riderIndex = WrapAround(riderIndex, step, riders.size());
    ShowRider(true);
}

void RiderSelection::Next() { Page(1); }
void RiderSelection::Previous() { Page(-1); }
