// Requests read from the bytes received so far.
#include "http_request_parser.h"

#include <gtest/gtest.h>

namespace {

// The limit is 16384 body bytes, which is why 16385 is refused below. Calls are given the bytes
// from the start of a request, so the tests can share one parser without resetting it.
const HttpRequestParser parser(16 * 1024);

TEST(HttpRequestParser, ReadsARequestAndWhereItEnds) {
    const std::string one = "GET /v1/boards/b/page?span=day&count=5&name=A%20b+c HTTP/1.1\r\nHost: x\r\n"
                            "authorization:  Bearer id.secret \r\n\r\n";
    // The extra text stands for the start of a following request; `consumed` has to stop in front
    // of it so that a caller can go on from there.
    const HttpParse p = parser.Parse(one + "POST /next");
    ASSERT_EQ(p.kind, HttpParse::Kind::Complete);
    EXPECT_EQ(p.consumed, one.size());
    EXPECT_EQ(p.request.method, "GET");
    EXPECT_EQ(p.request.path, "/v1/boards/b/page");
    EXPECT_EQ(*p.request.param("span"), "day");
    EXPECT_EQ(*p.request.param("count"), "5");
    // Both %20 and + decode to a space in a query value.
    EXPECT_EQ(*p.request.param("name"), "A b c");
    EXPECT_EQ(p.request.param("other"), nullptr);
    // The header was sent in lower case with spaces around its value: the name matches regardless
    // of case and the outer spaces are dropped.
    EXPECT_EQ(p.request.authorization, "Bearer id.secret");
    EXPECT_TRUE(p.request.keepAlive);

    // Every prefix of it is "need more", never a refusal.
    for (size_t n = 0; n < one.size(); ++n) {
        EXPECT_EQ(parser.Parse(one.substr(0, n)).kind, HttpParse::Kind::NeedMore) << n;
    }
}

TEST(HttpRequestParser, BodiesByLengthAndInChunks) {
    // The body ends after the four bytes announced, so EXTRA stays out of it.
    const HttpParse sized = parser.Parse("POST /v1/players HTTP/1.0\r\nContent-Length: 4\r\n\r\nabcdEXTRA");
    ASSERT_EQ(sized.kind, HttpParse::Kind::Complete);
    EXPECT_EQ(sized.request.body, "abcd");
    EXPECT_FALSE(sized.request.keepAlive);  // HTTP/1.0

    // Chunks of 3 and 2 bytes join into a body of 5. The chunk extension and the trailer do not
    // reach the body, yet they count towards `consumed`.
    const std::string chunked = "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                                "3;ext=1\r\nabc\r\n2\r\nde\r\n0\r\nTrailer: x\r\n\r\n";
    const HttpParse c = parser.Parse(chunked);
    ASSERT_EQ(c.kind, HttpParse::Kind::Complete);
    EXPECT_EQ(c.request.body, "abcde");
    EXPECT_EQ(c.consumed, chunked.size());
    EXPECT_FALSE(c.request.keepAlive);
    // Without the last two bytes the blank line after the trailer is absent, so the request is
    // unfinished although its body is complete.
    EXPECT_EQ(parser.Parse(chunked.substr(0, chunked.size() - 2)).kind, HttpParse::Kind::NeedMore);

    const HttpParse waiting = parser.Parse("POST /p HTTP/1.1\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n");
    EXPECT_EQ(waiting.kind, HttpParse::Kind::NeedMore);
    // No body byte has come yet; the flag tells the caller that the client is waiting for an
    // interim answer before it sends the body.
    EXPECT_TRUE(waiting.wantsContinue);
}

TEST(HttpRequestParser, RefusesWhatCannotBeARequest) {
    const std::string chunk(8 * 1024, 'x');
    // Hex 2000 is 8192, so two chunks fill the 16384 bytes exactly. The size line "1" then
    // announces one byte too many, and the refusal has to come from that line, before its data.
    const std::string big = "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2000\r\n" + chunk + "\r\n2000\r\n" +
                            chunk + "\r\n1\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    };
    // The statuses differ by cause: 413 for a body over the limit, 431 for headers over theirs,
    // 501 for an unsupported transfer encoding, and 400 for broken syntax or contradictory
    // lengths.
    const std::vector<Case> cases = {
        {"chunked body over 16 KiB, known before it all came", big, 413},
        {"Content-Length over 16 KiB", "POST /p HTTP/1.1\r\nContent-Length: 16385\r\n\r\n", 413},
        {"headers over 8 KiB without an end", "GET /p HTTP/1.1\r\nX: " + std::string(9000, 'a'), 431},
        {"no version", "GET /p\r\n\r\n", 400},
        {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\n", 400},
        {"a header line without a colon", "GET /p HTTP/1.1\r\nHost\r\n\r\n", 400},
        {"a Content-Length with a sign", "POST /p HTTP/1.1\r\nContent-Length: +4\r\n\r\n", 400},
        {"two different Content-Lengths", "POST /p HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"both length and chunks", "POST /p HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"a gzip transfer encoding", "POST /p HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
        {"a chunk size that is not hex", "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
        {"a chunk without its CRLF", "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", 400},
    };
    for (const Case& c : cases) {
        const HttpParse p = parser.Parse(c.bytes);
        EXPECT_EQ(p.kind, HttpParse::Kind::Refused) << c.what;
        EXPECT_EQ(p.status, c.status) << c.what;
        EXPECT_FALSE(p.message.empty()) << c.what;
    }
}

}  // namespace
