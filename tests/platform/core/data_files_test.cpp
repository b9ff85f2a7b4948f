/*
 * Checks the static DataFiles store by writing, reading and setting aside files, judging it by
 * result codes, contents and error text. Each test runs twice, once on a temporary folder and once
 * in memory, as the bool parameter says. The store's state is shared by the whole process, so the
 * fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {
// The data folder's small files, in a folder and in memory alike: a file larger than the reader's
// cap is not read, and a damaged file set aside never replaces one set aside before it.
class DataFilesTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        DataFiles::ClearMemory();
        // An empty path selects the store in memory.
        DataFiles::Install(GetParam() ? folder.path() : fs::path{});
    }
    // Runs before the folder member is destroyed, so DataFiles has let go of that path by then.
    void TearDown() override {
        DataFiles::Install({});
        DataFiles::ClearMemory();
    }
    TempFolder folder{"cr-data-files"};
};

TEST_P(DataFilesTest, AFileOverTheCapIsTooLargeAndLeftUnread) {
    // Starts out filled, so that finding it empty after the refused read shows that Read cleared
    // it.
    std::string error, bytes = "left";
    ASSERT_TRUE(DataFiles::Write("round.rec", std::string(100, 'x'), error)) << error;
    EXPECT_EQ(DataFiles::Read("round.rec", bytes, error, 99), DataFiles::ReadResult::TooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_NE(error.find("larger than 99 bytes"), std::string::npos) << error;
    // The cap is inclusive: 100 bytes are refused at 99 and read at 100.
    EXPECT_EQ(DataFiles::Read("round.rec", bytes, error, 100), DataFiles::ReadResult::Read);
    EXPECT_EQ(bytes, std::string(100, 'x'));
    EXPECT_EQ(DataFiles::Read("other.rec", bytes, error, 100), DataFiles::ReadResult::Missing);
}

TEST_P(DataFilesTest, SettingAsideTwiceInOneSecondKeepsBothDamagedFiles) {
    std::string error, first, second;
    ASSERT_TRUE(DataFiles::Write("round.rec", "first", error)) << error;
    // SetAside returns the new name, which Read accepts, and moves the file away, so the old name
    // is free for the second damaged file.
    const std::string a = DataFiles::SetAside("round.rec", error);
    ASSERT_TRUE(DataFiles::Write("round.rec", "second", error)) << error;
    const std::string b = DataFiles::SetAside("round.rec", error);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty()) << error;
    EXPECT_NE(a, b);
    ASSERT_EQ(DataFiles::Read(a, first, error), DataFiles::ReadResult::Read);
    ASSERT_EQ(DataFiles::Read(b, second, error), DataFiles::ReadResult::Read);
    EXPECT_EQ(first, "first");
    EXPECT_EQ(second, "second");
    EXPECT_EQ(DataFiles::Read("round.rec", first, error), DataFiles::ReadResult::Missing);
}

INSTANTIATE_TEST_SUITE_P(Where, DataFilesTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "InAFolder" : "InMemory"; });
}  // namespace
