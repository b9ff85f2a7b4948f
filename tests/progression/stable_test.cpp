// The stable: paging horses and riders, the two exclusive panels, and buying riders.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "common/stored_keys.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "platform/ui_text.h"
#include "progression/cash_bank.h"
#include "progression/home_camera.h"
#include "progression/horse_selection.h"
#include "progression/rider_selection.h"
#include "common/stored_keys.h"
#include "progression/wrap_around.h"
#include "scenes/game_scenes.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Uses a store on disk, not in memory, so that a test can close it and open the same folder again
// as a new launch would. The camera and both panels work on the same horse and rider objects, so
// hiding one through a panel is seen by the others.
class Stable : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        ResetGameStatics();
        store = SettingsStore::Open(folder);
        Store::Install(store.get());
        SceneManager::RegisterScene("Home", [](Scene&) {});
        SceneManager::LoadSceneNow("Home");
        // Built after the load so that the objects belong to Home and are not taken down with a
        // scene being replaced.
        Build();
    }
    void TearDown() override {
        Store::Install(nullptr);
        // Released only after it has been uninstalled, since Store was given a plain pointer to
        // it.
        store.reset();
        ResetGameStatics();
        Log::SetEchoToStderr(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(1.0 / 60);
    }
    // Without a parent the object stands on its own in the scene. The panels are made this way so
    // that their lists and labels are filled in before they first open.
    static GameObject* Hidden(const std::string& name, Transform* parent = nullptr) {
        GameObject* go = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
        go->SetActive(false);
        return go;
    }

    // Three horses, three riders priced 0, 1500 and 12000, both panels hidden.
    void Build() {
        for (int i = 0; i < 3; ++i) {
            horses.push_back(Hidden("Horse" + std::to_string(i)));
            infos.push_back(Hidden("Info" + std::to_string(i)));
            riders.push_back(Hidden("Rider" + std::to_string(i)));
        }
        camera = GameObject::Create("Camera")->AddComponent<HomeCamera>();
        camera->mainMenu = GameObject::Create("MainMenu");
        camera->levelSelection = Hidden("LevelPanel");
        for (int i = 0; i < 3; ++i) {
            camera->horses.push_back(horses[static_cast<size_t>(i)]);
            camera->horsesInfo.push_back(infos[static_cast<size_t>(i)]);
        }

        GameObject* hp = Hidden("HorsePanel");
        horsePanel = hp->AddComponent<HorseSelection>();
        horsePanel->costs = {0, 0, 0};
        horsePanel->costLabel = GameObject::Create("Cost", &hp->transform())->AddComponent<Text>();
        horsePanel->buyButton = GameObject::Create("Buy", &hp->transform());
        // Buy starts shown and Next hidden, the opposite of what a free horse should give, so the
        // horse panel test sees a real change.
        horsePanel->nextButton = Hidden("Next", &hp->transform());

        GameObject* rp = Hidden("RiderPanel");
        riderPanel = rp->AddComponent<RiderSelection>();
        riderPanel->costs = {0, 1500, 12000};
        riderPanel->costLabel = GameObject::Create("Cost", &rp->transform())->AddComponent<Text>();
        riderPanel->buyButton = GameObject::Create("Buy", &rp->transform());
        riderPanel->nextButton = GameObject::Create("Next", &rp->transform());
        riderPanel->errorDialog = Hidden("NotEnoughCash");
        for (int i = 0; i < 3; ++i) {
            // Each panel gets the riders, but only the rider panel gets the horses here: it has to
            // hide the horse while it is open and bring it back on closing.
            horsePanel->riders.push_back(riders[static_cast<size_t>(i)]);
            riderPanel->riders.push_back(riders[static_cast<size_t>(i)]);
            riderPanel->horses.push_back(horses[static_cast<size_t>(i)]);
        }
    }
    static bool Shown(const Ref<GameObject>& go) { return go->activeSelf(); }
    int ShownCount(const std::vector<GameObject*>& list) const {
        int n = 0;
        for (GameObject* go : list) n += go->activeSelf() ? 1 : 0;
        return n;
    }

    // Declared before the path and the store that depend on it. Members are destroyed in reverse
    // order, so the folder outlives the store.
    TempFolder temp_{"cr-stable"};
    const fs::path folder = temp_.path();
    std::unique_ptr<SettingsStore> store;
    Runtime rt;
    std::vector<GameObject*> horses, infos, riders;
    HomeCamera* camera = nullptr;
    HorseSelection* horsePanel = nullptr;
    RiderSelection* riderPanel = nullptr;
};

TEST_F(Stable, FirstLaunchShowsHorseZeroAndTheFreeRiderOwned) {
    Frames(1);
    EXPECT_TRUE(horses[0]->activeSelf());
    EXPECT_TRUE(infos[0]->activeSelf());
    EXPECT_EQ(ShownCount(horses), 1);
    EXPECT_TRUE(Shown(camera->mainMenu));
    riderPanel->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_TRUE(riders[0]->activeSelf());
    EXPECT_FALSE(horses[0]->activeSelf()) << "the rider panel shows the rider alone";
    EXPECT_EQ(riderPanel->costLabel->text, "0");
    EXPECT_TRUE(Shown(riderPanel->nextButton));
    EXPECT_FALSE(Shown(riderPanel->buyButton));
    riderPanel->gameObject()->SetActive(false);
    EXPECT_TRUE(horses[0]->activeSelf()) << "closing the rider panel brings the horse back";
}

// One step from a starting index, forward when next is true, and the index it must land on; horses
// and riders share the rows.
struct PageCase {
    int from;
    bool next;
    int to;
};
class Paging : public Stable, public ::testing::WithParamInterface<PageCase> {};

TEST_P(Paging, HorsesAndRidersWrapAround) {
    const PageCase& c = GetParam();
    // Set before the first frame, so the camera starts on this horse and a single step is all that
    // is measured.
    HomeCamera::horseIndex = c.from;
    RiderSelection::riderIndex = c.from;
    Frames(1);
    c.next ? camera->Next() : camera->Previous();
    EXPECT_EQ(HomeCamera::horseIndex, c.to);
    // Exactly one may be shown, so the horse stepped away from must have been hidden as well.
    EXPECT_EQ(ShownCount(horses), 1);
    EXPECT_TRUE(horses[static_cast<size_t>(c.to)]->activeSelf());
    EXPECT_TRUE(infos[static_cast<size_t>(c.to)]->activeSelf());
    EXPECT_EQ(ShownCount(infos), 1);

    riderPanel->gameObject()->SetActive(true);
    Frames(1);
    c.next ? riderPanel->Next() : riderPanel->Previous();
    EXPECT_EQ(RiderSelection::riderIndex, c.to);
    EXPECT_EQ(ShownCount(riders), 1);
    EXPECT_TRUE(riders[static_cast<size_t>(c.to)]->activeSelf());
}

// With three entries, 2 forward gives 0 and 0 back gives 2; the other two rows are plain steps
// inside the range.
INSTANTIATE_TEST_SUITE_P(Table, Paging,
                         ::testing::Values(PageCase{2, true, 0}, PageCase{0, false, 2}, PageCase{0, true, 1},
                                           PageCase{2, false, 1}));

TEST(WrapAround, StaysInTheRingWhateverItStartsFrom) {
    // 5 + 1 = 6, which leaves 0 when divided by 3.
    EXPECT_EQ(WrapAround(5, 1, 3), 0) << "a stored choice beyond a smaller stable";
    // -4 - 1 = -5, and the C++ remainder by 3 is -2, so 3 has to be added to land on 1.
    EXPECT_EQ(WrapAround(-4, -1, 3), 1);
    EXPECT_EQ(WrapAround(0, -1, 1), 0);
    // A count of zero has to be handled before any division by it.
    EXPECT_EQ(WrapAround(2, 1, 0), 0) << "no choices at all";
}

TEST_F(Stable, TheHorsePanelHidesTheRiderWhileOpen) {
    RiderSelection::riderIndex = 1;
    // The rider is shown by hand, because the rider panel stays closed in this test and closing
    // the horse panel must have something to bring back.
    riders[1]->SetActive(true);
    HomeCamera::horseIndex = 2;
    Frames(1);
    // No frame runs before the checks, so the rider is hidden and the labels filled during
    // activation.
    horsePanel->gameObject()->SetActive(true);
    EXPECT_FALSE(riders[1]->activeSelf());
    EXPECT_EQ(horsePanel->costLabel->text, "0");
    EXPECT_FALSE(Shown(horsePanel->buyButton));
    EXPECT_TRUE(Shown(horsePanel->nextButton));
    horsePanel->gameObject()->SetActive(false);
    EXPECT_TRUE(riders[1]->activeSelf());
}

// The starting balance, whether the purchase goes through, and what is left; a refused purchase
// must leave the balance as it was.
struct BuyCase {
    int balance;
    bool bought;
    int balanceAfter;
};
class Buying : public Stable, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(Buying, APriceUpToTheBalanceBuys) {
    const BuyCase& c = GetParam();
    // Each test starts from an empty store, so this amount is the whole balance.
    CashBank::AddCash(c.balance);
    RiderSelection::riderIndex = 1;  // 1,500
    riderPanel->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_EQ(riderPanel->costLabel->text, "1,500");
    ASSERT_TRUE(Shown(riderPanel->buyButton));
    EXPECT_FALSE(Shown(riderPanel->nextButton));
    riderPanel->BuyRider();
    EXPECT_EQ(CashBank::AccountBalance(), c.balanceAfter);
    // Owning a rider is recorded by the presence of a key made of "Rider" and the index, so it is
    // the key that is checked and not a value.
    EXPECT_EQ(store->HasKey("Rider1"), c.bought);
    EXPECT_EQ(Shown(riderPanel->errorDialog), !c.bought);
    EXPECT_EQ(Shown(riderPanel->buyButton), !c.bought);
    EXPECT_EQ(Shown(riderPanel->nextButton), c.bought);
    EXPECT_EQ(RiderSelection::riderIndex, 1) << "the selection never changes by buying";
}

// 1499 is one short, 1500 spends everything, and 2000 leaves 2000 - 1500 = 500.
INSTANTIATE_TEST_SUITE_P(Table, Buying, ::testing::Values(BuyCase{1499, false, 1499}, BuyCase{1500, true, 0},
                                                          BuyCase{2000, true, 500}));

TEST_F(Stable, ABoughtRiderStaysOwnedAfterPagingAndAcrossARestart) {
    CashBank::AddCash(1500);
    RiderSelection::riderIndex = 1;
    riderPanel->gameObject()->SetActive(true);
    Frames(1);
    riderPanel->BuyRider();
    riderPanel->Next();
    // Called directly because no frame runs after paging here; it brings the buttons into line
    // with the rider now selected.
    riderPanel->UpdateInfo();
    EXPECT_TRUE(Shown(riderPanel->buyButton)) << "rider 2 is not owned";
    riderPanel->Previous();
    riderPanel->UpdateInfo();
    EXPECT_TRUE(Shown(riderPanel->nextButton));

    // A new launch: the store is read back from its file.
    Store::Install(nullptr);
    // The old store is gone before the folder is opened again, so nothing held in its memory can
    // answer the checks that follow.
    store.reset();
    store = SettingsStore::Open(folder);
    Store::Install(store.get());
    EXPECT_TRUE(store->HasKey("Rider1"));
    // The price was saved along with the ownership: 1500 added and 1500 spent leaves 0.
    EXPECT_EQ(CashBank::AccountBalance(), 0);
    // The panel object outlived the switch of stores, so it has to look ownership up again for its
    // buttons to reflect the reopened file.
    riderPanel->UpdateInfo();
    EXPECT_TRUE(Shown(riderPanel->nextButton));
    EXPECT_FALSE(Shown(riderPanel->buyButton));
}

TEST_F(Stable, NextLevelOpensTheHomeSceneOnTheLevelPanel) {
    // A request left for the next Home scene. The camera acts on it in its first frame and clears
    // it, so that a later visit starts on the main menu; the horse is shown either way.
    HomeCamera::selectLevel = true;
    Frames(1);
    EXPECT_FALSE(HomeCamera::selectLevel);
    EXPECT_FALSE(Shown(camera->mainMenu));
    EXPECT_TRUE(Shown(camera->levelSelection));
    EXPECT_TRUE(horses[0]->activeSelf());
}

}  // namespace
