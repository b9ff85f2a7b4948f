#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/sqlite/store_fault_vfs.h"
#include "platform/sqlite/store_test_support.h"

namespace fs = std::filesystem;

namespace {

bool HasAsideFile(const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with("settings.db.damaged-")) return true;
    return false;
}

// What every check after a crash asks: the file opens without complaint, holds at least the last value
// whose save returned, at most the one in flight, and the two keys of one save agree. Returns the
// counter found.
int ExpectCleanStoreHolding(const fs::path& folder, LogCapture& log, int saved, int attempted) {
    log.Clear();
    auto s = SettingsStore::Open(folder);
    // Cut before the first save reached the disk, the file can be left empty: a fresh start, said once.
    const bool emptyBeforeAnySave =
        saved == 0 && log.lines().size() == 1 && log.Contains("is empty (0 bytes); starting from defaults");
    EXPECT_TRUE(log.lines().empty() || emptyBeforeAnySave) << log.lines()[0].text;
    EXPECT_FALSE(HasAsideFile(folder));
    const int counter = s->GetInt("counter", 0);
    EXPECT_GE(counter, saved);
    EXPECT_LE(counter, attempted);
    if (s->HasKey("counter"))
        EXPECT_EQ(s->GetFloat("half", -1.f), counter * 0.5f) << "both keys of one save are one transaction";
    else
        EXPECT_FALSE(s->HasKey("half"));
    return counter;
}

[[noreturn]] void WriteCountsUntilKilled(const fs::path& folder, int reportFd) {
    Log::SetEchoToStderr(false);
    auto s = SettingsStore::Open(folder);
    for (int v = s->GetInt("counter", 0) + 1;; ++v) {
        s->SetInt("counter", v);
        s->SetFloat("half", v * 0.5f);
        if (!s->Save()) _exit(2);
        if (write(reportFd, &v, sizeof v) != sizeof v) _exit(3);
    }
}

TEST_F(StoreTest, SigkillAtRandomMomentsNeverLosesAReportedSave) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    constexpr int kRounds = 60;
    int lastReported = 0;
    int stored = 0;  // what the last check found: the next writer goes on from there
    int reports = 0;
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteCountsUntilKilled(folder.path(), fds[1]);
        }
        close(fds[1]);
        // The kill falls at a random moment after the first save, however busy the machine is.
        int v = 0;
        if (read(fds[0], &v, sizeof v) == sizeof v) {
            lastReported = v;
            ++reports;
        }
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);
        while (read(fds[0], &v, sizeof v) == sizeof v) {
            lastReported = v;
            ++reports;
        }
        close(fds[0]);
        SCOPED_TRACE("round " + std::to_string(round));
        stored = ExpectCleanStoreHolding(folder.path(), log, lastReported, std::max(lastReported, stored) + 1);
    }
    EXPECT_GE(reports, kRounds) << "too few saves to have tested anything";
}

// Cuts the power at every write, truncate and sync in turn, through two sessions (the first one
// closes, which checkpoints), and checks what the disk kept each time.
TEST_F(StoreTest, PowerCutAtEveryWriteOrSyncKeepsEverySavedValue) {
    StoreFaultVfs& vfs = StoreFaultVfs::Get();
    int cuts = 0;
    for (int k = 1; !HasFailure(); ++k) {
        TempFolder run;
        vfs.Reset();
        vfs.CutPowerAt(k);
        int saved = 0;
        int attempted = 0;
        for (int session = 0; session < 2 && !vfs.powerCut(); ++session) {
            auto s = SettingsStore::Open(run.path(), StoreFaultVfs::kName);
            for (int i = 0; i < 6 && !vfs.powerCut(); ++i) {
                ++attempted;
                s->SetInt("counter", attempted);
                s->SetFloat("half", attempted * 0.5f);
                if (s->Save()) saved = attempted;
            }
        }
        const bool cut = vfs.powerCut();
        vfs.Reset();
        SCOPED_TRACE("power cut at operation " + std::to_string(k));
        ExpectCleanStoreHolding(run.path(), log, saved, attempted);
        if (!cut) {
            EXPECT_EQ(saved, attempted);
            break;
        }
        ++cuts;
    }
    EXPECT_GT(cuts, 20) << "the sessions made too few writes to cut into";
}

// Side files are where damage throws committed data away unnoticed: SQLite drops a damaged -wal
// frame, and every frame after it, without a word. Each save is in the database file when it
// returns, so the file alone, or beside a -wal damaged anywhere, reads back every save.
TEST_F(StoreTest, WhenASaveReturnsTheDatabaseFileAloneHoldsIt) {
    auto s = Reopen();
    for (int i = 1; i <= 5; ++i) {
        s->SetInt("levels_played", 3 * i);
        s->SetInt("cash", 1000 * i);
        for (int k = 0; k < 3 * i; ++k) s->SetInt("Rider" + std::to_string(k), i);
        ASSERT_TRUE(s->Save());

        const fs::path wal = file().string() + "-wal";
        const std::string walBytes = fs::exists(wal) ? ReadFile(wal) : std::string();
        // The file alone; then beside its -wal with one byte flipped at the start, the middle and
        // the end.
        std::vector<std::string> sideFiles = {""};
        for (size_t at : {size_t{40}, walBytes.size() / 2, walBytes.size() - 1})
            if (at < walBytes.size()) {
                std::string damaged = walBytes;
                damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
                sideFiles.push_back(damaged);
            }
        for (size_t c = 0; c < sideFiles.size(); ++c) {
            SCOPED_TRACE("save " + std::to_string(i) + (c == 0 ? ", the file alone" : ", a damaged -wal beside it"));
            TempFolder copy;
            fs::copy_file(file(), copy / "settings.db");
            if (!sideFiles[c].empty()) WriteFile(copy / "settings.db-wal", sideFiles[c]);
            log.Clear();
            auto alone = SettingsStore::Open(copy.path());
            EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
            EXPECT_EQ(alone->GetInt("levels_played", 0), 3 * i);
            EXPECT_EQ(alone->GetInt("cash", 0), 1000 * i);
            for (int k = 0; k < 3 * i; ++k) EXPECT_EQ(alone->GetInt("Rider" + std::to_string(k), 0), i) << k;
        }
        EXPECT_FALSE(fs::exists(file().string() + "-journal"));
    }
}

// A file left by a build that kept its commits in a -wal: taken over whole, the -wal folded in.
TEST_F(StoreTest, AFileWithCommitsInALeftoverWalIsTakenOverWhole) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        auto s = Reopen();  // creates the table in the file's own mode
        s->SetInt("cash", 7);
        ASSERT_TRUE(s->Save());
    }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(db);
    }
    log.Clear();
    auto s = Reopen();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(s->GetInt("cash", 0), 7);
    // Folded in: the database file alone holds it.
    TempFolder copy;
    fs::copy_file(file(), copy / "settings.db");
    EXPECT_EQ(SettingsStore::Open(copy.path())->GetInt("cash", 0), 7);
}

class FailedSave : public StoreTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        vfs.Reset();
        store = SettingsStore::Open(folder.path(), StoreFaultVfs::kName);
        store->SetInt("cash", 100);
        store->SetInt("Rider2", 1);
        ASSERT_TRUE(store->Save());
        log.Clear();
        vfs.FailWritesWith(GetParam());
        store->SetInt("cash", 250);
        store->DeleteKey("Rider2");
        store->SetFloat("vol_music", -30.f);
    }
    void TearDown() override {
        store.reset();
        vfs.Reset();
        StoreTest::TearDown();
    }
    void ExpectChangesInMemory() {
        EXPECT_EQ(store->GetInt("cash", 0), 250);
        EXPECT_FALSE(store->HasKey("Rider2"));
        EXPECT_EQ(store->GetFloat("vol_music", 0.f), -30.f);
    }

    StoreFaultVfs& vfs = StoreFaultVfs::Get();
    std::unique_ptr<SettingsStore> store;
};

TEST_P(FailedSave, LogsOneLineKeepsTheChangesAndTheNextGoodSaveWritesThem) {
    EXPECT_FALSE(store->Save());
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_NE(log.lines()[0].text.find(file().string()), std::string::npos) << log.lines()[0].text;
    ExpectChangesInMemory();
    EXPECT_FALSE(store->Save());
    EXPECT_EQ(log.Count(LogLevel::Error), 2);

    vfs.FailWritesWith(0);
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    store.reset();
    vfs.Reset();

    auto s = Reopen();
    EXPECT_EQ(s->GetInt("cash", 0), 250);
    EXPECT_FALSE(s->HasKey("Rider2"));
    EXPECT_EQ(s->GetFloat("vol_music", 0.f), -30.f);
}

TEST_P(FailedSave, LeavesWhatIsOnDiskAsItWas) {
    EXPECT_FALSE(store->Save());
    ExpectChangesInMemory();
    vfs.FailWritesWith(0);
    vfs.CutPowerAt(vfs.operations() + 1);  // nothing more reaches the disk, not even the close
    store.reset();
    vfs.Reset();
    log.Clear();

    auto s = Reopen();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(s->GetInt("cash", 0), 100);
    EXPECT_TRUE(s->HasKey("Rider2"));
    EXPECT_FALSE(s->HasKey("vol_music"));
}

INSTANTIATE_TEST_SUITE_P(Errors, FailedSave, ::testing::Values(SQLITE_FULL, SQLITE_IOERR_WRITE),
                         [](const auto& info) { return info.param == SQLITE_FULL ? "DiskFull" : "WriteError"; });

}  // namespace
