// Progress numbers, which levels are open, and the next level to play.
#include "common/level_progress.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "common/stored_keys.h"
#include "platform/store.h"

namespace {

// Checks the mapping between a chapter and level pair and one running number, and how a single
// stored count decides which levels are open and which comes next. The round trip covers each
// number up to kLast. The fixture's test writes the count to an in-memory store installed for its
// duration and reads the answers back through LevelProgress.
TEST(LevelProgress, NumbersRunOnAcrossChaptersAndBack) {
    EXPECT_EQ(LevelProgress::Number(1, 1), 1);
    EXPECT_EQ(LevelProgress::Number(1, 10), 10);
    EXPECT_EQ(LevelProgress::Number(2, 1), 11);
    EXPECT_EQ(LevelProgress::Number(3, 10), 30);
    for (int n = 1; n <= LevelProgress::kLast; ++n) {
        const LevelPosition at = LevelProgress::At(n);
        EXPECT_EQ(LevelProgress::Number(at.chapter, at.level), n) << n;
        EXPECT_GE(at.level, 1);
        EXPECT_LE(at.level, LevelProgress::kLevelsPerChapter);
    }
}

class LevelProgressStore : public ::testing::Test {
protected:
    void SetUp() override { Store::Install(store.get()); }
    // Runs before the store member is destroyed, so the installed pointer never outlives its
    // object.
    void TearDown() override { Store::Install(nullptr); }
    std::unique_ptr<SettingsStore> store = SettingsStore::InMemory();
};

TEST_F(LevelProgressStore, TheLevelAfterTheHighestWonIsOpenAndNext) {
    struct Case {
        int won;
        LevelPosition next;
        LevelPosition lastOpen, firstLocked;
    };
    // With 9 won, number 10 is next, which is chapter 1 level 10, while number 11, chapter 2 level
    // 1, is still locked.
    const Case cases[] = {
        {0, {1, 1}, {1, 1}, {1, 2}},
        {9, {1, 10}, {1, 10}, {2, 1}},
        {10, {2, 1}, {2, 1}, {2, 2}},
        {29, {3, 10}, {3, 10}, {4, 1}},
        {30, {3, 10}, {3, 10}, {4, 2}},  // every level won: the last stays next
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("won " + std::to_string(c.won));
        Store::SetInt(StoredKeys::kLevelsPlayed, c.won);
        EXPECT_EQ(LevelProgress::Won(), c.won);
        const LevelPosition next = LevelProgress::Next();
        EXPECT_EQ(next.chapter, c.next.chapter);
        EXPECT_EQ(next.level, c.next.level);
        EXPECT_TRUE(LevelProgress::IsOpen(1, 1));
        EXPECT_TRUE(LevelProgress::IsOpen(c.lastOpen.chapter, c.lastOpen.level));
        EXPECT_FALSE(LevelProgress::IsOpen(c.firstLocked.chapter, c.firstLocked.level));
    }
}

}  // namespace
