// The cash ledger, its labels and its persistence.
#include "platform/ui_text.h"
#include "progression/cash_bank.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>

#include "common/stored_keys.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "common/stored_keys.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class CashBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        store = SettingsStore::Open(folder);
        Store::Install(store.get());
        SceneManager::RegisterScene("Home", [](Scene&) {});
        SceneManager::LoadSceneNow("Home");
    }
    void TearDown() override {
        Store::Install(nullptr);
        store.reset();
        Log::SetEchoToStderr(true);
    }
    // A panel holding a balance label, as the scenes build it.
    struct Panel {
        GameObject* object;
        CashBank* bank;
        Text* label;
    };
    Panel MakePanel(bool active = true) {
        GameObject* go = GameObject::Create("cash panel");
        go->SetActive(active);
        Text* label = go->AddComponent<Text>();
        label->text = "stale";
        CashBank* bank = go->AddComponent<CashBank>();
        bank->cashLabel = label;
        return {go, bank, label};
    }

    TempFolder temp_{"cr-cash"};
    const fs::path folder = temp_.path();
    std::unique_ptr<SettingsStore> store;
    Runtime rt;
};

TEST_F(CashBankTest, FreshStoreIsZeroOnEveryLabel) {
    Panel a = MakePanel();
    Panel b = MakePanel();
    rt.Frame(0.02);
    EXPECT_EQ(CashBank::AccountBalance(), 0);
    EXPECT_EQ(a.label->text, "0");
    EXPECT_EQ(b.label->text, "0");
    EXPECT_FALSE(Store::HasKey(StoredKeys::kCash));  // reading writes nothing
}

struct MoveCase {
    int start;
    int add;       // through AddCash
    int withdraw;  // then through WithdrawCash
    int balance;
    const char* shown;
};
class CashBankMoves : public CashBankTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CashBankMoves, BalanceIsStoredUnclampedAndShownAsAmountText) {
    const MoveCase& c = GetParam();
    CashBank::AddCash(c.start);
    CashBank::AddCash(c.add);
    CashBank::WithdrawCash(c.withdraw);
    EXPECT_EQ(CashBank::AccountBalance(), c.balance);
    Panel p = MakePanel();
    rt.Frame(0.02);
    EXPECT_EQ(p.label->text, c.shown);
    // Every move was flushed: a fresh open of the file sees the same balance.
    EXPECT_EQ(SettingsStore::Open(folder)->GetInt(StoredKeys::kCash, 12345), c.balance);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, CashBankMoves,
    ::testing::Values(MoveCase{100, -300, 0, -200, "-200"}, MoveCase{1500, 0, 1500, 0, "0"},
                      MoveCase{0, 1000000, 0, 1000000, "1,000,000"}, MoveCase{2000, 0, 3200, -1200, "-1,200"},
                      // Past either end the balance wraps as 32-bit arithmetic does, with no UB.
                      MoveCase{INT_MAX, 1, 0, INT_MIN, "-2,147,483,648"},
                      MoveCase{INT_MIN, 0, 1, INT_MAX, "2,147,483,647"}));

// Frames (of 0.02 s) within the next `seconds` on which the label was rewritten.
int Rewrites(Runtime& rt, Text* label, double seconds) {
    int n = 0;
    for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) {
        label->text.clear();
        rt.Frame(0.02);
        if (!label->text.empty()) ++n;
    }
    return n;
}

TEST_F(CashBankTest, OneRefreshRunsThroughOpenCloseReopenAndTheLabelIsRightOnOpening) {
    Panel p = MakePanel(false);
    rt.Frame(0.02);
    EXPECT_EQ(p.label->text, "stale");  // a closed panel is not refreshed

    CashBank::AddCash(700);
    p.object->SetActive(true);
    rt.Frame(0.02);
    EXPECT_EQ(p.label->text, "700");  // the frame it opens
    EXPECT_EQ(Rewrites(rt, p.label, 0.5), 0);

    // Reopened half-way through a beat: a refresh left over from the first opening would show up
    // as a second rewrite in every second.
    p.object->SetActive(false);
    CashBank::AddCash(800);
    p.object->SetActive(true);
    p.object->SetActive(false);
    p.object->SetActive(true);
    rt.Frame(0.02);
    EXPECT_EQ(p.label->text, "1,500");
    EXPECT_EQ(Rewrites(rt, p.label, 3.0), 3);

    p.object->SetActive(false);
    EXPECT_EQ(Rewrites(rt, p.label, 2.0), 0);
}

TEST_F(CashBankTest, LabelCatchesUpWithinASecond) {
    Panel p = MakePanel();
    rt.Frame(0.02);
    EXPECT_EQ(p.label->text, "0");
    CashBank::AddCash(950);
    // 50 frames of 0.02 s: exactly one second of game time.
    int framesUntilShown = 0;
    while (p.label->text != "950" && framesUntilShown < 100) {
        rt.Frame(0.02);
        ++framesUntilShown;
    }
    EXPECT_LE(framesUntilShown, 50);
    EXPECT_GE(framesUntilShown, 40);  // refreshed on its own beat, not every frame
}

TEST_F(CashBankTest, RefreshStandsStillWhileTimeIsFrozen) {
    Panel p = MakePanel();
    rt.Frame(0.02);
    Time::SetTimeScale(0.0f);
    CashBank::AddCash(5);
    for (int i = 0; i < 100; ++i) rt.Frame(0.02);
    EXPECT_EQ(p.label->text, "0");
    Time::SetTimeScale(1.0f);
    for (int i = 0; i < 50; ++i) rt.Frame(0.02);
    EXPECT_EQ(p.label->text, "5");
}

}  // namespace
