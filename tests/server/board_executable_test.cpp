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

}  // namespace
