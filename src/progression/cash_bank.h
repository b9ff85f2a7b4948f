#pragma once
// The cash ledger every cash movement goes through, and the component that shows the balance on a
// label and keeps it fresh (at most a second behind) while its panel is open.
#include "platform/objects.h"

class Text;

class CashBank : public Component {
public:
    Ref<Text> cashLabel;

    // The stored balance; "cash" read with its default.
    static int AccountBalance();
    // Both write the new balance and flush the store before returning. Neither clamps: the balance
    // wraps around in 32-bit two's complement, exactly as a 32-bit signed add on the device would.
    static void AddCash(int amount);
    static void WithdrawCash(int amount);

    void OnEnable() override;
    void OnDisable() override;

private:
    void UpdateCash();
};
