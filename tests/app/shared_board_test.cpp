// Game processes on the shared leaderboard: the real clearround executable, each with its own data
// folder, against clearround-board and a private redis-server.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/board_process.h"
#include "support/redis_process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class SharedBoardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        redis_ = new RedisProcess();
        redis_->Start();
        board_ = new BoardProcess(CR_BOARD_EXE, redis_->address(), {"CgkIcr0und0001EAIQ"});
        board_->Start();
    }
    static void TearDownTestSuite() {
        delete board_;
        delete redis_;
    }
    void SetUp() override {
        ASSERT_EQ(std::system(("redis-cli -s " + redis_->socket() + " FLUSHALL >/dev/null").c_str()), 0);
    }

    // Starts the game; its output goes to a file beside its data folder.
    pid_t StartGame(const std::string& player, const std::vector<std::string>& args) {
        const fs::path data = root_ / player;
        fs::create_directories(data);
        const std::string out = (root_ / (player + ".out")).string();
        const std::string board = board_->url();
        pid_t pid = fork();
        if (pid == 0) {
            setenv("CLEARROUND_BOARD", board.c_str(), 1);
            setenv("CLEARROUND_PLAYER", player.c_str(), 1);
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            dup2(fd, 2);
            std::vector<std::string> all = {CR_GAME_EXE, "--headless", "--data-dir", data.string()};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(CR_GAME_EXE, argv.data());
            _exit(127);
        }
        return pid;
    }
    std::string RunGame(const std::string& player, const std::vector<std::string>& args) {
        const pid_t pid = StartGame(player, args);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::ifstream in(root_ / (player + ".out"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    size_t OutboxReports(const std::string& player) const {
        std::ifstream in(root_ / player / "leaderboard-outbox.json");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        size_t n = 0;
        for (size_t at = 0; (at = text.find("\"reportId\"", at)) != std::string::npos; ++at) ++n;
        return n;
    }
    static long long ReportRecords() { return redis_->CountKeys("cr:report:*"); }

    static inline RedisProcess* redis_ = nullptr;
    static inline BoardProcess* board_ = nullptr;
    TempFolder temp_{"cr-shared-board"};
    const fs::path root_ = temp_.path();
};

TEST_F(SharedBoardTest, TwoPlayersOnTwoMachinesSeeEachOthersScores) {
    // Each registers first: a headless ride is over in a second of real time, before a registration
    // sent at start-up may have been answered.
    EXPECT_THAT(RunGame("Anna", {"--leaderboard"}), HasSubstr("you, Anna: no score yet"));
    EXPECT_THAT(RunGame("Ben", {"--leaderboard"}), HasSubstr("you, Ben: no score yet"));
    EXPECT_THAT(RunGame("Anna", {"--chapter", "1", "--level", "1"}), HasSubstr("score 400 posted and accepted"));
    EXPECT_THAT(RunGame("Ben", {"--chapter", "1", "--level", "1"}), HasSubstr("score 400 posted and accepted"));
    EXPECT_THAT(RunGame("Ben", {"--chapter", "1", "--level", "2"}), HasSubstr("posted and accepted"));

    const std::string anna = RunGame("Anna", {"--leaderboard"});
    EXPECT_THAT(anna, testing::ContainsRegex("1\\.  Ben +[0-9]+"));
    EXPECT_THAT(anna, testing::ContainsRegex("2\\.  Anna +400"));
    EXPECT_THAT(anna, HasSubstr("you, Anna: rank 2, 400"));
    const std::string ben = RunGame("Ben", {"--leaderboard"});
    EXPECT_THAT(ben, testing::ContainsRegex("2\\.  Anna +400"));
    EXPECT_THAT(ben, HasSubstr("you, Ben: rank 1"));
}

// --offline keeps the game off the network, and the terminal says nothing of what that stops: not
// the sign-in of a player who never registered, nor the sending of a registered player's report,
// which waits in the outbox.
TEST_F(SharedBoardTest, OfflineTheTerminalSaysNothingOfTheBoardAndTheReportWaits) {
    ASSERT_THAT(RunGame("Ed", {"--leaderboard"}), HasSubstr("you, Ed: no score yet"));
    for (const char* player : {"Dora", "Ed"}) {
        SCOPED_TRACE(player);
        const std::string out = RunGame(player, {"--offline", "--chapter", "1", "--level", "1"});
        EXPECT_THAT(out, HasSubstr("Chapter 1, level 1 (Meadow warm-up): COMPLETE"));
        for (const char* unwanted : {"Cannot", "NetworkError", "turned off", "ERROR"})
            EXPECT_THAT(out, ::testing::Not(HasSubstr(unwanted))) << out;
    }
    EXPECT_EQ(OutboxReports("Ed"), 1u) << "the registered player's report waits to be sent";
}

TEST_F(SharedBoardTest, AReportCutOffByAKilledGameReachesTheBoardOnceLater) {
    ASSERT_THAT(RunGame("Cleo", {"--leaderboard"}), HasSubstr("you, Cleo: no score yet"));
    const long long recordsBefore = ReportRecords();

    // The service's port now takes connections and never answers: the report hangs in flight.
    const int port = board_->port();
    board_->Stop();
    const int hole = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(hole, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(bind(hole, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(hole, 16), 0);

    const pid_t game = StartGame("Cleo", {"--chapter", "1", "--level", "1"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (OutboxReports("Cleo") == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(OutboxReports("Cleo"), 1u);
    kill(game, SIGKILL);
    int status = 0;
    waitpid(game, &status, 0);
    close(hole);

    board_->Start();
    ASSERT_EQ(board_->port(), port);
    // A later start sends what the killed one left (a start that ends before the answer leaves it
    // for the next, which sends it again under the same report id).
    std::string shown;
    for (int run = 0; run < 5 && (OutboxReports("Cleo") > 0 || shown.find("rank 1, 400") == std::string::npos); ++run) {
        shown = RunGame("Cleo", {"--leaderboard"});
    }
    EXPECT_EQ(OutboxReports("Cleo"), 0u);
    EXPECT_THAT(shown, HasSubstr("you, Cleo: rank 1, 400"));
    EXPECT_EQ(ReportRecords(), recordsBefore + 1);
}

}  // namespace
