// Chapter and level panels: which chapters and levels are open for a stored progress, paging
// through the cards, and what a level button does.
#include <gtest/gtest.h>

#include <memory>

#include "common/stored_keys.h"
#include "levelplay/game_manager.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "platform/ui_button.h"
#include "progression/chapter_selection.h"
#include "progression/level_selection.h"
#include "scenes/game_scenes.h"
#include "shell/scene_loader.h"

namespace {

// Both scenes are empty and the tests build the panels they need. The chapter, the level and the
// card shown are static state, so they are reset on both sides of a test to keep one from leaking
// into the next.
class Selection : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        ResetGameStatics();
        store = SettingsStore::InMemory();
        Store::Install(store.get());
        SceneManager::RegisterScene("Home", [](Scene&) {});
        SceneManager::RegisterScene("PlayScene", [](Scene&) {});
        // A bare loader is enough for a level button to start the change to PlayScene.
        Templates::Register("SceneLoader", [](Scene&) {
            GameObject* go = GameObject::Create("SceneLoader");
            go->AddComponent<SceneLoader>();
            return go;
        });
        SceneManager::LoadSceneNow("Home");
    }
    void TearDown() override {
        Store::Install(nullptr);
        ResetGameStatics();
        Log::SetEchoToStderr(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(1.0 / 60);
    }
    // Sets the single number from which both panels work out what is open. Panels already on
    // screen do not follow it: the tests call this before a panel's first frame or before it is
    // opened.
    void Won(int levelsPlayed) { store->SetInt(StoredKeys::kLevelsPlayed, levelsPlayed); }

    // Three cards, each a button, with an introduction each, all hidden as the scene builds them.
    ChapterSelection* MakeChapterPanel() {
        // Unlike the level panel, this one is left active. Its cards are still in place in time,
        // because its first frame comes only when the test runs one.
        GameObject* panel = GameObject::Create("ChapterPanel");
        auto* cs = panel->AddComponent<ChapterSelection>();
        for (int i = 0; i < 3; ++i) {
            GameObject* card = GameObject::Create("Card" + std::to_string(i + 1), &panel->transform());
            auto* b = card->AddComponent<Button>();
            card->SetActive(false);
            GameObject* intro = GameObject::Create("Intro" + std::to_string(i + 1), &panel->transform());
            intro->SetActive(false);
            cs->chapters.push_back(card);
            cs->intros.push_back(intro);
            // The panel refers to the buttons of chapters 2 and 3 separately, as those are the
            // ones that can be locked; index 0 gets no such reference.
            if (i == 1) cs->chapter2Button = b;
            if (i == 2) cs->chapter3Button = b;
        }
        cs->startButton = GameObject::Create("Start", &panel->transform())->AddComponent<Button>();
        return cs;
    }
    // Ten buttons, each with its selected, open and locked children; the panel starts hidden.
    LevelSelection* MakeLevelPanel() {
        GameObject* panel = GameObject::Create("LevelPanel");
        // Hidden before the component is added, so all ten buttons are listed by the time a test
        // opens the panel.
        panel->SetActive(false);
        auto* ls = panel->AddComponent<LevelSelection>();
        for (int i = 0; i < 10; ++i) {
            GameObject* b = GameObject::Create("Level" + std::to_string(i + 1), &panel->transform());
            // The order matters: Child() reads these by position, 0 for the selected marker, 1 for
            // open and 2 for locked.
            for (const char* child : {"Selected", "Open", "Locked"}) GameObject::Create(child, &b->transform());
            ls->levelButtons.push_back(b->AddComponent<Button>());
        }
        return ls;
    }
    static bool Child(const Button& b, int i) { return b.gameObject()->transform().GetChild(i)->gameObject()->activeSelf(); }
    static int OpenCount(const LevelSelection& ls) {
        int n = 0;
        for (const auto& b : ls.levelButtons) n += b->interactable ? 1 : 0;
        return n;
    }

    std::unique_ptr<SettingsStore> store;
    Runtime rt;
};

// The rows fit ten levels to a chapter: open levels are levelsPlayed less ten for each earlier
// chapter, plus one, held between 0 and 10. With 19 played, chapter 2 has 19 - 10 + 1 = 10 open;
// with 0 played it has none. The highest open level becomes the selected one.
struct LockCase {
    int levelsPlayed;
    bool chapter2, chapter3;
    int chapter;           // the level panel is opened for this chapter
    int openLevels;        // open buttons there
    int selected;          // LevelNo after opening
};
class Locks : public Selection, public ::testing::WithParamInterface<LockCase> {};

TEST_P(Locks, ChaptersAndLevelsOpenFromLevelsPlayed) {
    const LockCase& c = GetParam();
    Won(c.levelsPlayed);
    ChapterSelection* chapters = MakeChapterPanel();
    // The panel has no field for the first chapter's button, so the test opens that card itself.
    chapters->chapters[0]->GetComponent<Button>()->interactable = true;
    Frames(1);
    EXPECT_EQ(chapters->chapter2Button->interactable, c.chapter2);
    EXPECT_EQ(chapters->chapter3Button->interactable, c.chapter3);
    EXPECT_TRUE(chapters->startButton->interactable) << "chapter 1 is always open";
    EXPECT_TRUE(chapters->chapters[0]->activeSelf());
    EXPECT_TRUE(chapters->intros[0]->activeSelf());
    EXPECT_FALSE(chapters->chapters[1]->activeSelf()) << "only the card shown is touched";

    GameManager::ChapterNo = c.chapter;
    // No other row ends on 7, so finding it afterwards shows that the selection was left alone.
    GameManager::LevelNo = 7;
    LevelSelection* levels = MakeLevelPanel();
    // Opening the panel does the whole computation; no frame runs before the checks.
    levels->gameObject()->SetActive(true);
    EXPECT_EQ(OpenCount(*levels), c.openLevels);
    EXPECT_EQ(GameManager::LevelNo, c.selected);
    for (int i = 0; i < 10; ++i) {
        const Button& b = *levels->levelButtons[static_cast<size_t>(i)];
        // Indexes count from 0 and levels from 1. In the locked-chapter row the marker is still
        // expected on level 7, although that button is locked.
        EXPECT_EQ(Child(b, 0), i + 1 == c.selected) << "level " << i + 1;
        EXPECT_EQ(Child(b, 1), b.interactable) << "level " << i + 1;
        EXPECT_EQ(Child(b, 2), !b.interactable) << "level " << i + 1;
    }
}

// The pairs 9 and 10, then 19 and 20, sit on either side of the points where chapters 2 and 3
// open.
INSTANTIATE_TEST_SUITE_P(Table, Locks,
                         ::testing::Values(LockCase{0, false, false, 1, 1, 1},
                                           LockCase{9, false, false, 1, 10, 10},
                                           LockCase{10, true, false, 1, 10, 10},
                                           LockCase{10, true, false, 2, 1, 1},
                                           LockCase{19, true, false, 2, 10, 10},
                                           LockCase{20, true, true, 3, 1, 1},
                                           // Nothing open in a locked chapter: the selection stays.
                                           LockCase{0, false, false, 2, 0, 7}));

TEST_F(Selection, TheLevelPanelRecomputesEachTimeItOpens) {
    LevelSelection* levels = MakeLevelPanel();
    levels->gameObject()->SetActive(true);
    EXPECT_EQ(GameManager::LevelNo, 1);
    levels->gameObject()->SetActive(false);
    // Progress changes while the panel is closed. Four levels played leaves the fifth as the
    // highest open one, so the marker has to move from index 0 to index 4.
    Won(4);
    levels->gameObject()->SetActive(true);
    EXPECT_EQ(OpenCount(*levels), 5);
    EXPECT_EQ(GameManager::LevelNo, 5);
    EXPECT_TRUE(Child(*levels->levelButtons[4], 0));
    EXPECT_FALSE(Child(*levels->levelButtons[0], 0)) << "the old marker is cleared";
}

TEST_F(Selection, PagingWrapsAroundAndFollowsTheCardShown) {
    ChapterSelection* cs = MakeChapterPanel();
    cs->chapters[0]->GetComponent<Button>()->interactable = true;
    Frames(1);  // chapters 2 and 3 locked
    // Going back from index 0 wraps to 2. ChapterNo is kept one above the index, so it becomes 3
    // even though that chapter is locked; only the start button reflects the lock.
    cs->Previous();
    EXPECT_EQ(ChapterSelection::chapterIndex, 2);
    EXPECT_EQ(GameManager::ChapterNo, 3);
    EXPECT_TRUE(cs->chapters[2]->activeSelf());
    EXPECT_TRUE(cs->intros[2]->activeSelf());
    EXPECT_FALSE(cs->chapters[0]->activeSelf());
    EXPECT_FALSE(cs->startButton->interactable) << "a locked chapter is selected but cannot be started";
    // Going forward from the last card wraps to the first, and the start button opens again with
    // it.
    cs->Next();
    EXPECT_EQ(ChapterSelection::chapterIndex, 0);
    EXPECT_EQ(GameManager::ChapterNo, 1);
    EXPECT_TRUE(cs->startButton->interactable);
    cs->Next();
    EXPECT_EQ(GameManager::ChapterNo, 2);
    EXPECT_FALSE(cs->chapters[0]->activeSelf());
    EXPECT_TRUE(cs->chapters[1]->activeSelf());
}

TEST_F(Selection, TheFirstFrameKeepsChapterNoAndShowsTheLastCardShown) {
    // Both statics are set before the panel exists, as if left from an earlier visit. Ten levels
    // played opens chapter 2, so the start button must be usable on that card.
    ChapterSelection::chapterIndex = 1;
    GameManager::ChapterNo = 2;
    Won(10);
    ChapterSelection* cs = MakeChapterPanel();
    Frames(1);
    EXPECT_TRUE(cs->chapters[1]->activeSelf());
    EXPECT_FALSE(cs->chapters[0]->activeSelf());
    EXPECT_TRUE(cs->startButton->interactable);
    EXPECT_EQ(GameManager::ChapterNo, 2);
}

TEST_F(Selection, ALevelButtonMovesTheMarkerAndStartsTheRideAtOnce) {
    Won(5);
    LevelSelection* levels = MakeLevelPanel();
    levels->gameObject()->SetActive(true);
    ASSERT_EQ(GameManager::LevelNo, 6);
    // SetLevel counts from 1, so level 3 is the button at index 2. The marker leaves index 5,
    // where opening the panel had put it.
    levels->SetLevel(3);
    EXPECT_EQ(GameManager::LevelNo, 3);
    EXPECT_TRUE(Child(*levels->levelButtons[2], 0));
    EXPECT_FALSE(Child(*levels->levelButtons[5], 0));
    EXPECT_EQ(SceneLoader::sceneToLoad, "PlayScene");
    // The target scene is named at once, but the change itself is carried out over the following
    // frames.
    Frames(3);
    EXPECT_EQ(SceneManager::activeSceneName(), "PlayScene");
}

}  // namespace
