// The game executable as a player or a script runs it: exit codes, messages, and what a second
// run finds of the first.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <sstream>
#include <string>

#include "app/game_setup.h"
#include "loopback_http_server.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "support/game_process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {
using game_test::GameBinary;
using ProcessResult = game_test::GameRun;
ProcessResult Clearround(const std::string& args, const std::string& env = "") { return game_test::RunGameBinary(args, env); }

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(GameBinary())) GTEST_SKIP() << "the game executable is not built beside the tests";
    }
    std::string DataDir() const { return "--data-dir '" + (dir / "save").string() + "'"; }
    TempFolder temp_{"clearround-cli"};
    const fs::path dir = temp_.path();
};

struct BadArgs {
    const char* args;
    const char* message;
};
class RejectsArguments : public CommandLine, public ::testing::WithParamInterface<BadArgs> {};

TEST_P(RejectsArguments, WithANonZeroExitAndAMessage) {
    const ProcessResult r = Clearround(GetParam().args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("usage: clearround"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, RejectsArguments,
                         ::testing::Values(BadArgs{"--level 11", "--level takes a level from 1 to 10, not '11'"},
                                           BadArgs{"--chapter x", "--chapter takes a chapter"},
                                           BadArgs{"--all --level 2", "--all rides from the stored progress"},
                                           BadArgs{"--fly", "unknown argument '--fly'"},
                                           BadArgs{"--data-dir", "--data-dir needs a folder"}));

TEST_F(CommandLine, ABadCourseFileIsNamedWithItsFieldAndEndsTheRunBeforeAnyRide) {
    const fs::path data = dir / "data";
    fs::create_directories(data);
    std::ofstream(data / "courses.json") << R"({"courses": [{"time": 30, "allowedPenalties": 1,
        "hurdles": [{"position": [0, 0, 10], "heading": 0, "bars": [0.3, 0.55, 0.8, 1.05, 1.3], "width": 3}],
        "waypoints": [{"hurdle": 4}]}]})";
    fs::copy_file(fs::path(CR_SOURCE_DIR) / "data" / "stable.json", data / "stable.json");
    const ProcessResult r = Clearround("--headless --autopilot " + DataDir(), "CLEARROUND_GAME_DATA='" + data.string() + "'");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.out.find("courses.json: courses[0].waypoints[0].hurdle: 4 is out of range (1 hurdles)"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("COMPLETE"), std::string::npos);
}

// A data folder the player named is used or refused, never swapped for the one built in.
struct NamedGameData {
    const char* name;
    void (*lay)(const fs::path& folder);
    const char* message;
};
class NamedGameDataFolder : public CommandLine, public ::testing::WithParamInterface<NamedGameData> {};

TEST_P(NamedGameDataFolder, IsRefusedWithAClearError) {
    const fs::path data = dir / "data";
    GetParam().lay(data);
    const ProcessResult r = Clearround("--headless " + DataDir(), "CLEARROUND_GAME_DATA='" + data.string() + "'");
    EXPECT_EQ(r.exitCode, 3) << r.out;
    EXPECT_NE(r.out.find(data.string()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("COMPLETE"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NamedGameDataFolder,
    ::testing::Values(
        NamedGameData{"Missing", [](const fs::path&) {}, "does not exist"},
        NamedGameData{"AFile", [](const fs::path& d) { std::ofstream(d) << "{}"; }, "is not a folder"},
        NamedGameData{"Empty", [](const fs::path& d) { fs::create_directories(d); }, "courses.json: cannot be opened"},
        NamedGameData{"CoursesAFolder",
                      [](const fs::path& d) { fs::create_directories(d / "courses.json"); },
                      "courses.json: is a folder, not a file"},
        NamedGameData{"StableAFolder",
                      [](const fs::path& d) {
                          fs::create_directories(d / "stable.json");
                          fs::copy_file(fs::path(CR_SOURCE_DIR) / "data" / "courses.json", d / "courses.json");
                      },
                      "stable.json: is a folder, not a file"},
        // Opening a named pipe to read waits for a writer: the game would hang before its first frame.
        NamedGameData{"CoursesANamedPipe",
                      [](const fs::path& d) {
                          fs::create_directories(d);
                          fs::copy_file(fs::path(CR_SOURCE_DIR) / "data" / "stable.json", d / "stable.json");
                          mkfifo((d / "courses.json").c_str(), 0600);
                      },
                      "courses.json: is a named pipe, not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLine, VerboseSaysWhichGameDataFolderIsInUse) {
    const ProcessResult r = Clearround("--headless --frames 1 --verbose " + DataDir(),
                                       "CLEARROUND_GAME_DATA='" + std::string(CR_SOURCE_DIR) + "/data'");
    EXPECT_NE(r.out.find("Game data folder: " + std::string(CR_SOURCE_DIR) + "/data (from CLEARROUND_GAME_DATA)"),
              std::string::npos)
        << r.out;
}

TEST_F(CommandLine, ProgressThatCannotBeSavedIsReportedWithItsOwnExitStatus) {
    { std::ofstream(dir / "file") << "x"; }
    const ProcessResult r = Clearround("--headless --data-dir '" + (dir / "file" / "save").string() + "'");
    EXPECT_EQ(r.exitCode, 5) << r.out;
    EXPECT_NE(r.out.find("COMPLETE"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("PROGRESS NOT SAVED"), std::string::npos) << r.out;
}

// A data folder that cannot be written: what the store holds is shown and ridden on from, and the
// run ends saying that progress cannot be saved.
struct Unwritable {
    const char* name;
    bool readOnlyFolder;  // else a full disk: files may not grow
};
void PrintTo(const Unwritable& u, std::ostream* os) { *os << u.name; }
class UnwritableDataFolder : public CommandLine, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableDataFolder, ShowsTheStoredProgressRidesOnFromItAndSaysItCannotBeSaved) {
    const fs::path save = dir / "save";
    {
        auto s = SettingsStore::Open(save);
        s->SetInt("levels_played", 3);
        s->SetInt("cash", 700);
        s->SetInt("tutorial", 1);
        ASSERT_TRUE(s->Save());
    }
    std::ifstream in(save / "settings.db", std::ios::binary);
    const std::string before{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string wrap = "sh -c 'trap \"\" XFSZ; ulimit -f 1; exec \"$0\" \"$@\"'";
    if (GetParam().readOnlyFolder) {
        fs::permissions(save, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        // root writes anywhere: the game then runs as nobody, who may enter the folders but not write
        fs::permissions(dir, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
        wrap = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    }
    const ProcessResult r = Clearround("--headless --offline --chapter 1 --level 4 " + DataDir(), wrap);
    fs::permissions(save, fs::perms::owner_all, fs::perm_options::add);

    EXPECT_EQ(r.exitCode, 5) << r.out;
    EXPECT_NE(r.out.find("Player: 3 of 30 levels won, cash 700"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Chapter 1, level 4 ("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("): COMPLETE"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("settings.db can be read but not written"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("cannot read it"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("PROGRESS NOT SAVED"), std::string::npos) << r.out;
    std::ifstream after(save / "settings.db", std::ios::binary);
    EXPECT_TRUE(before == std::string(std::istreambuf_iterator<char>(after), std::istreambuf_iterator<char>()));
}

INSTANTIATE_TEST_SUITE_P(Table, UnwritableDataFolder,
                         ::testing::Values(Unwritable{"ReadOnlyFolder", true}, Unwritable{"FullDisk", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLine, ASecondGameOnTheSameDataFolderExitsWithItsOwnStatus) {
    std::unique_ptr<DataFolderLock> held;
    std::string error;
    ASSERT_EQ(DataFolderLock::Acquire(dir / "save", held, error), DataFolderLock::Result::Held) << error;
    const ProcessResult r = Clearround("--headless " + DataDir());
    EXPECT_EQ(r.exitCode, 6) << r.out;
    EXPECT_NE(r.out.find("is in use by another Clear Round (process " + std::to_string(getpid()) + ")"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(dir / "save" / "settings.db"));
}

// The home menu asks the version server named by CLEARROUND_VERSION_SERVER, unless web requests
// are off: by --offline or by the configuration's "webRequests". Off means nothing reaches the network.
// Asking takes real time, which a headless ride's frames do not wait for: the answer is waited for
// as it comes, in a game set up as the executable sets it up with web requests on. Turned off, the
// executable asks nothing; its first attempt fails on the frame after it starts.
TEST_F(CommandLine, TheHomeMenuAsksTheVersionServerUnlessWebRequestsAreOff) {
    LoopbackHttpServer server;
    server.Set("/get_version.php", {200, "9.9.9"});
    {
        SCOPED_TRACE("online");
        setenv("CLEARROUND_VERSION_SERVER", server.Url("").c_str(), 1);
        Log::SetEchoToStderr(false);
        LogCapture log;
        GameSetup::Settings settings;
        settings.dataDir = (dir / "online").string();
        settings.webRequests = true;
        std::string error;
        auto game = GameSetup::Create(settings, error);
        ASSERT_TRUE(game) << error;
        ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));
        // Until the answer is in the log; the bound only ends a test that fails.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!log.Contains("Online Version: 999") && std::chrono::steady_clock::now() < giveUp) {
            game->Frame(1.0 / 60);
            usleep(1000);
        }
        game.reset();
        unsetenv("CLEARROUND_VERSION_SERVER");
        Log::SetEchoToStderr(true);
        EXPECT_TRUE(log.Contains("Installed Version: "));
        EXPECT_TRUE(log.Contains("Online Version: 999"));
        EXPECT_EQ(server.requests("/get_version.php"), 1);
    }
    const fs::path quiet = dir / "quiet";
    fs::create_directories(quiet);
    for (const char* file : {"courses.json", "stable.json"})
        fs::copy_file(fs::path(CR_SOURCE_DIR) / "data" / file, quiet / file);
    {
        std::ifstream in(fs::path(CR_SOURCE_DIR) / "data" / "config.json");
        std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = config.find("\"webRequests\": true");
        ASSERT_NE(at, std::string::npos) << "the shipped configuration names webRequests";
        config.replace(at, std::string("\"webRequests\": true").size(), "\"webRequests\": false");
        std::ofstream(quiet / "config.json") << config;
    }
    struct Case {
        const char* name;
        std::string args;
        std::string env;
    };
    const std::string serverEnv = "CLEARROUND_VERSION_SERVER='" + server.Url("") + "'";
    const Case cases[] = {
        {"--offline", "--offline", serverEnv},
        {"webRequests false", "", serverEnv + " CLEARROUND_GAME_DATA='" + quiet.string() + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = server.requests("/get_version.php");
        const ProcessResult r = Clearround("--headless --verbose " + c.args + " " + DataDir(), c.env);
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_NE(r.out.find("Installed Version: "), std::string::npos) << r.out;
        EXPECT_EQ(server.requests("/get_version.php") - before, 0);
        EXPECT_EQ(r.out.find("Web requests are turned off"), std::string::npos) << "the player turned them off";
        EXPECT_EQ(r.out.find("Online Version: "), std::string::npos) << r.out;
    }
}

// What a player sees of a version server that fails: what failed in words they understand, once,
// and then a count of its repeats (even with other lines between); nothing when they turned web
// requests off themselves.
// A ride's frames make no new attempt: the failure is said once, in a player's words, and at most
// the pause after a ride ends tries again (folded into one line).
TEST_F(CommandLine, TheTerminalSaysWhatFailedInAPlayersWordsOnceARide) {
    LoopbackHttpServer loop;
    loop.Set("/get_version.php", {302, "", false, false, loop.Url("/get_version.php")});
    struct Case {
        const char* name;
        std::string args;
        std::string server;
        const char* shown;  // the failure's first line, or null for none
        const char* alsoOnce;
    };
    const Case cases[] = {
        {"a redirect loop, every open level", "--all", loop.Url(""),
         "version check: the server cannot be reached (Number of redirects hit maximum amount); trying again every 3 s",
         nullptr},
        {"no server, first run", "", LoopbackHttpServer::RefusingUrl(""),
         "version check: the server cannot be reached (", nullptr},
        {"no server, verbose", "--verbose", LoopbackHttpServer::RefusingUrl(""), "version check: the server cannot be reached (",
         "Installed Version: "},
        {"a server without the page", "", loop.Url("/elsewhere"),
         "version check: the server answered with an error (HTTP/1.1 404 Not Found); trying again every 3 s", nullptr},
        {"offline", "--offline", loop.Url(""), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "save");
        const ProcessResult r =
            Clearround("--headless " + c.args + " " + DataDir(), "CLEARROUND_VERSION_SERVER='" + c.server + "'");
        EXPECT_EQ(r.exitCode, 0) << r.out;
        int shown = 0, repeats = 0, rides = 0, bare = 0, alsoShown = 0;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            bare += line.rfind("ERROR: ", 0) == 0;
            rides += line.rfind("Chapter ", 0) == 0 &&
                     (line.find(": COMPLETE") != std::string::npos || line.find(": FAILED") != std::string::npos);
            if (line.rfind("\u2026 repeated ", 0) == 0 &&
                (line.find("version check") != std::string::npos || line.find("Version: ") != std::string::npos)) {
                repeats += std::stoi(line.substr(std::string("\u2026 repeated ").size()));
            }
            if (c.shown) shown += line.rfind(c.shown, 0) == 0;
            if (c.alsoOnce) alsoShown += line.rfind(c.alsoOnce, 0) == 0;
        }
        EXPECT_EQ(bare, 0) << r.out;
        EXPECT_EQ(shown, c.shown ? 1 : 0) << r.out;
        // The retry waits out each ride: at most one attempt in the pause after a ride ends.
        EXPECT_LE(repeats, std::max(rides - 1, 0)) << "no attempt during the rides\n" << r.out;
        if (c.alsoOnce) EXPECT_EQ(alsoShown, 1) << r.out;
        if (!c.shown) EXPECT_EQ(r.out.find("version check"), std::string::npos) << r.out;
    }
    EXPECT_GT(loop.requests("/get_version.php"), 8) << "the loop was followed";
}

TEST_F(CommandLine, TheSignInsSuccessSaysWhereItComesFrom) {
    const ProcessResult r = Clearround("--headless " + DataDir());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("leaderboard sign-in: Success\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\nSuccess\n"), std::string::npos) << r.out;
}

TEST_F(CommandLine, WithoutADisplayItRidesHeadlessAndASecondRunGoesOnFromTheFirst) {
    const ProcessResult first = Clearround(DataDir());
    EXPECT_EQ(first.exitCode, 0) << first.out;
    EXPECT_NE(first.out.find("No display found"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("Chapter 1, level 1 (Meadow warm-up): COMPLETE"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("cash balance  400"), std::string::npos) << first.out;

    // The stored progress says level 1 is won, so the next run rides level 2 and adds to the cash.
    const ProcessResult second = Clearround("--headless --autopilot " + DataDir());
    EXPECT_EQ(second.exitCode, 0) << second.out;
    EXPECT_NE(second.out.find("Chapter 1, level 2"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("leaderboard   score 1000 posted and accepted"), std::string::npos) << second.out;
}
}  // namespace
