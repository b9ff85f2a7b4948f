#include "progression/cash_bank.h"

#include <cstdint>

#include "common/stored_keys.h"
#include "platform/store.h"
#include "platform/ui_text.h"
#include "progression/amount_text.h"

namespace {
// The sum is taken in 64 bits and brought back to 32 bits modulo 2^32 (well defined since C++20),
// so a balance pushed past either end wraps the way the device's 32-bit arithmetic does instead of
// being undefined behaviour.
int Wrap32(std::int64_t v) { return static_cast<std::int32_t>(v); }

void StoreBalance(int balance) {
    Store::SetInt(StoredKeys::kCash, balance);
    Store::Save();
}
}  // namespace

int CashBank::AccountBalance() { return Store::GetInt(StoredKeys::kCash, StoredKeys::kCashDefault); }

void CashBank::AddCash(int amount) { StoreBalance(Wrap32(std::int64_t{AccountBalance()} + amount)); }

void CashBank::WithdrawCash(int amount) { StoreBalance(Wrap32(std::int64_t{AccountBalance()} - amount)); }

void CashBank::OnEnable() { InvokeRepeating(&CashBank::UpdateCash, 0.0f, 1.0f); }

void CashBank::OnDisable() { CancelInvoke(&CashBank::UpdateCash); }

void CashBank::UpdateCash() { cashLabel->text = AmountText(AccountBalance()); }
