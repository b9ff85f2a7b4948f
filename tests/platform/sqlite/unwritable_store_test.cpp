// Stores on a folder where nothing can be written: a read-only data folder and a full disk. What is
// on disk is read, shown and used; a save says it cannot be made; the files stay as they were.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/gameservices.h"
#include "platform/sqlite/file_size_cap.h"
#include "platform/sqlite/store_test_support.h"

namespace fs = std::filesystem;

namespace {

enum class Blocked { ReadOnlyFolder, FullDisk };

// Runs `what` where nothing can be written and returns what it says. A read-only folder is read-only
// to a process of its own, one that gives up root if it has it (root writes anywhere); a full disk
// is files that cannot grow.
std::string WhereNothingCanBeWritten(Blocked blocked, const fs::path& folder, const std::function<std::string()>& what) {
    if (blocked == Blocked::FullDisk) {
        // Must stay a named local: the cap has to last until what() has built its string.
        FileSizeCap full(1);
        return what();
    }
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    // The child works on a copy of memory, so only the text sent through the pipe comes back.
    // Variables that `what` changes, and any expectation failing inside it, are lost to the
    // parent; hence the tests put all they observe into the returned string.
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // Groups go before the user id, since changing them needs the root rights that setuid
        // gives up. If any step fails the child exits with 2 rather than run as root, where the
        // folder's mode would stop nothing.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        const std::string out = what();
        const bool written = write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        // _exit skips the exit handlers and stdio buffers copied from the test process. Code 3
        // means the text did not go out whole.
        _exit(written ? 0 : 3);
    }
    // The parent's own write end must be closed, or the read loop would never see the end of the
    // pipe.
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waited for only after the pipe is drained: a child blocked on a full pipe would never exit.
    waitpid(child, &status, 0);
    // Write access comes back before the check below, so the folder can be used and removed even
    // if the child failed.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged process failed";
    return out;
}

std::string Lines(const LogCapture& log) {
    std::string out;
    for (const LogLine& l : log.lines()) out += "\n  " + l.text;
    return out;
}

// Compared before and after a run, this shows a database renamed aside or a side file left behind,
// which comparing the file's bytes would miss.
std::string NamesIn(const fs::path& folder) {
    std::string out;
    for (const auto& e : fs::directory_iterator(folder)) out += e.path().filename().string() + " ";
    return out;
}

class UnwritableFolder : public ::testing::TestWithParam<Blocked> {
protected:
    void SetUp() override { Log::SetEchoToStderr(false); }
    void TearDown() override { Log::SetEchoToStderr(true); }
    TempFolder folder;
};

TEST_P(UnwritableFolder, TheSettingsStoreShowsTheStoredProgressAndSaysItCannotBeSaved) {
    {
        // The inner scope destroys the store before the file's bytes are taken as the reference.
        auto s = SettingsStore::Open(folder.path());
        s->SetInt("levels_played", 4);
        s->SetInt("cash", 1234);
        s->SetInt("tutorial", 1);
        ASSERT_TRUE(s->Save());
    }
    const std::string before = ReadFile(folder / "settings.db");
    const std::string names = NamesIn(folder.path());

    const std::string said = WhereNothingCanBeWritten(GetParam(), folder.path(), [&] {
        LogCapture log;
        auto s = SettingsStore::Open(folder.path());
        // A store that opened empty would fall back to the defaults and say "levels 0, cash 0", so
        // the expected text proves the file was read.
        std::string out = "levels " + std::to_string(s->GetInt("levels_played", 0)) + ", cash " +
                          std::to_string(s->GetInt("cash", 0)) + (s->HasKey("tutorial") ? ", tutorial seen" : "");
        // Taken before the first Save, so lines logged by a failing save do not enter the count of
        // one line at open.
        const std::size_t atOpen = log.lines().size();
        s->SetInt("cash", 1234);  // what the file holds, as scenes write it again on every load
        out += s->Save() ? "; a rewrite saves" : "; a rewrite fails";
        s->SetInt("cash", 2000);
        out += s->Save() ? "; saved" : "; not saved";
        // Needs both the pending change and a reason for it; a missing reason also reads as
        // dropped.
        out += s->HasUnsavedChanges() && !s->unsavedReason().empty() ? ", kept pending" : ", dropped";
        out += "; " + std::to_string(atOpen) + " line(s) at open:" + Lines(log);
        return out;
    });
    EXPECT_NE(said.find("levels 4, cash 1234, tutorial seen; a rewrite saves; not saved, kept pending; 1 line(s) at open:"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("can be read but not written"), std::string::npos) << said;
    EXPECT_EQ(said.find("cannot read it"), std::string::npos) << said;

    // Compared inside EXPECT_TRUE so that a failure does not print the binary contents.
    EXPECT_TRUE(ReadFile(folder / "settings.db") == before) << "the file was changed";
    EXPECT_EQ(NamesIn(folder.path()), names) << "a file was set aside or left behind";
    LogCapture log;
    // Writable again, the store must show 1234, not the refused 2000, and open without logging
    // anything.
    EXPECT_EQ(SettingsStore::Open(folder.path())->GetInt("cash", 0), 1234);
    EXPECT_TRUE(log.lines().empty()) << Lines(log);
}

// A fixed clock, so the scores do not depend on when the test runs.
std::chrono::system_clock::time_point Day() { return std::chrono::sys_days{std::chrono::year{2026} / 3 / 4}; }

TEST_P(UnwritableFolder, TheLeaderboardShowsItsScoresAndSaysANewOneCannotBeStored) {
    for (auto [player, score] : {std::pair{"alice", 500}, std::pair{"bob", 400}}) {
        auto c = MakeLocalLeaderboard(folder.path(), player, Day);
        c->Authenticate([](bool ok, ResponseStatus) { ASSERT_TRUE(ok); });
        c->Poll();
        c->ReportScore(score, "board", [](bool ok) { ASSERT_TRUE(ok); });
        c->Poll();
    }
    const std::string before = ReadFile(folder / "leaderboard.db");
    const std::string names = NamesIn(folder.path());

    const std::string said = WhereNothingCanBeWritten(GetParam(), folder.path(), [&] {
        LogCapture log;
        // A third player whose 900 would lead the board if it were stored. The callbacks append to
        // `out` by reference in request order: "signed in;", then " alice:500 bob:400", then ";
        // not stored".
        auto c = MakeLocalLeaderboard(folder.path(), "carol", Day);
        std::string out;
        c->Authenticate([&](bool ok, ResponseStatus) { out += ok ? "signed in;" : "not signed in;"; });
        c->Poll();
        c->LoadScores("board", LeaderboardStart::TopScores, 10, LeaderboardCollection::Public,
                      LeaderboardTimeSpan::AllTime, [&](LeaderboardScoreData d) {
                          for (const ScoreEntry& e : d.scores) out += " " + e.userID + ":" + e.formattedValue;
                      });
        c->Poll();
        c->ReportScore(900, "board", [&](bool ok) { out += ok ? "; stored" : "; not stored"; });
        c->Poll();
        return out + Lines(log);
    });
    EXPECT_NE(said.find("signed in; alice:500 bob:400; not stored"), std::string::npos) << said;
    EXPECT_NE(said.find("leaderboard.db"), std::string::npos) << "the lines name the file: " << said;

    EXPECT_TRUE(ReadFile(folder / "leaderboard.db") == before) << "the file was changed";
    EXPECT_EQ(NamesIn(folder.path()), names) << "a file was set aside or left behind";
}

// Runs each test above once per way of blocking writes, with the way in the test's name.
INSTANTIATE_TEST_SUITE_P(Blocked, UnwritableFolder, ::testing::Values(Blocked::ReadOnlyFolder, Blocked::FullDisk),
                         [](const auto& info) { return info.param == Blocked::FullDisk ? "FullDisk" : "ReadOnly"; });

}  // namespace
