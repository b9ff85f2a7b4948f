// One data folder, one game: the folder's lock while a game runs on it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/store.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {
class DataFolderLockTest : public ::testing::Test {
protected:
    // Must stay above dir, which is initialised from it; members are built in the order they are
    // declared.
    TempFolder temp_{"cr-lock"};
    const fs::path dir = temp_.path();
};

TEST_F(DataFolderLockTest, ASecondHolderIsToldWhoHasTheFolderUntilTheFirstLetsGo) {
    const fs::path folder = dir / "new" / "save";  // made on the way
    std::unique_ptr<DataFolderLock> first, second;
    std::string error;
    ASSERT_EQ(DataFolderLock::Acquire(folder, first, error), DataFolderLock::Result::Held) << error;
    EXPECT_TRUE(fs::is_directory(folder));

    // The rival is in the same process, so the lock has to keep out a second holder there too, and
    // the error names this process's own id.
    EXPECT_EQ(DataFolderLock::Acquire(folder, second, error), DataFolderLock::Result::InUse);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(error.find("the data folder " + folder.string() + " is in use by another Clear Round (process " +
                         std::to_string(getpid()) + ")"),
              std::string::npos)
        << error;

    // Destroying the lock object is what gives the folder back.
    first.reset();
    EXPECT_EQ(DataFolderLock::Acquire(folder, second, error), DataFolderLock::Result::Held) << error;
}

TEST_F(DataFolderLockTest, AProcessThatDiesLetsGoOfIt) {
    // The child reports through this pipe once it has tried for the lock. The parent's read blocks
    // until then, so no sleep or guess at timing is needed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::unique_ptr<DataFolderLock> lock;
        std::string error;
        const char ok = DataFolderLock::Acquire(dir, lock, error) == DataFolderLock::Result::Held ? 'y' : 'n';
        // The child leaves by _exit, which skips destructors and exit handlers that belong to the
        // parent's copy of the test.
        if (write(ready[1], &ok, 1) != 1) _exit(2);
        pause();  // killed while it holds the folder
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    std::unique_ptr<DataFolderLock> lock;
    std::string error;
    EXPECT_EQ(DataFolderLock::Acquire(dir, lock, error), DataFolderLock::Result::InUse);
    EXPECT_NE(error.find("(process " + std::to_string(child) + ")"), std::string::npos) << error;

    // SIGKILL cannot be caught, so the child's lock object never gets to run its destructor.
    // Waiting for the child makes sure it has ended before the folder is tried again.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(DataFolderLock::Acquire(dir, lock, error), DataFolderLock::Result::Held) << error;
    close(ready[0]);
    close(ready[1]);
}

TEST_F(DataFolderLockTest, AFolderThatCannotBeMadeHoldsNothing) {
    // A plain file stands where a parent folder would be needed, so "save" cannot be created below
    // it.
    const fs::path file = dir / "a-file";
    { std::ofstream(file) << "x"; }
    std::unique_ptr<DataFolderLock> lock;
    std::string error;
    EXPECT_EQ(DataFolderLock::Acquire(file / "save", lock, error), DataFolderLock::Result::Unavailable);
    EXPECT_EQ(lock, nullptr);
    EXPECT_FALSE(error.empty());
}
}  // namespace
