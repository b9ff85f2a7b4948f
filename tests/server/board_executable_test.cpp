// The service as it is run: its own process, started from the command line.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "support/board_process.h"
#include "support/redis_process.h"

namespace {

using nlohmann::json;

TEST(BoardExecutable, ServesFromTheCommandLineAndStopsCleanlyOnSigterm) {
    RedisProcess redis;
    redis.Start();
    BoardProcess board(CR_BOARD_EXE, redis.address(), {"CgkIcr0und0001EAIQ"});
    board.Start();
    httplib::Client http("127.0.0.1", board.port());

    auto reg = http.Post("/v1/players", R"({"name": "Anna"})", "application/json");
    ASSERT_TRUE(reg);
    ASSERT_EQ(reg->status, 201);
    const std::string token = json::parse(reg->body)["token"];
    const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    auto report = http.Post("/v1/boards/CgkIcr0und0001EAIQ/reports", auth, R"({"reportId": "one", "score": 1500})",
                            "application/json");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->status, 200);

    // A second start after a stop comes back on the same port, with the scores still there.
    const int port = board.port();
    const int status = board.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    board.Start();
    EXPECT_EQ(board.port(), port);
    httplib::Client again("127.0.0.1", board.port());
    auto page = again.Get("/v1/boards/CgkIcr0und0001EAIQ/page?count=10", auth);
    ASSERT_TRUE(page);
    EXPECT_EQ(json::parse(page->body)["player"]["score"], 1500);

    // Flags it does not know are refused before it serves.
    BoardProcess wrong(CR_BOARD_EXE, redis.address(), {});
    EXPECT_THROW(wrong.Start(), std::runtime_error);
}

// Exit status and standard output of the service run with args.
std::pair<int, std::string> RunBoard(const std::string& args) {
    FILE* p = popen((std::string(CR_BOARD_EXE) + " " + args + " 2>/dev/null; echo \"exit=$?\"").c_str(), "r");
    std::string out;
    char buf[256];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    if (p) pclose(p);
    const auto at = out.rfind("exit=");
    if (at == std::string::npos) return {-1, out};
    return {std::atoi(out.c_str() + at + 5), out.substr(0, at)};
}

TEST(BoardExecutable, ListensOnlyOnceRedisAnswers) {
    struct Case {
        const char* args;
        int status;
    };
    const std::vector<Case> cases = {
        {"--redis 127.0.0.1:63x9 --board b --port 0", 2},
        {"--redis 127.0.0.1 --board b --port 0", 2},
        {"--redis unix:redis.sock --board b --port 0", 2},
        {"--sentinel 127.0.0.1:26379 --board b --port 0", 2},  // no --master
        {"--sentinel 127.0.0.1:x --master m --board b --port 0", 2},
        {"--redis 127.0.0.1:6379 --sentinel 127.0.0.1:26379 --master m --board b --port 0", 2},
        // Nothing answers there: it gives up without ever saying it listens.
        {"--redis unix:/nonexistent/redis.sock --board b --port 0 --startup-wait 0", 1},
    };
    for (const Case& c : cases) {
        const auto [status, out] = RunBoard(c.args);
        EXPECT_EQ(status, c.status) << c.args;
        EXPECT_EQ(out.find("listening"), std::string::npos) << c.args;
    }
}

}  // namespace
