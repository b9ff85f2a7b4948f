// What the service accepts, checked without HTTP or Redis.
#include "board_validation.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "board_store.h"
#include "redis_address.h"

namespace {

namespace bv = board_validation;
using nlohmann::json;

// Each row runs one call that has to throw BadInput with a message that contains the row's
// fragment. Matching a fragment leaves the rest of the wording free to change. An exception of
// another type is not caught here and ends the test as a failure.
TEST(BoardValidation, FieldsAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        std::function<void()> check;
        const char* reason;  // part of the message
    };
    // Twenty arrays inside the object that wraps them make 21 levels, past the limit of 16.
    const std::string deep = std::string(20, '[') + std::string(20, ']');
    // The nesting row captures `deep` by reference, so that string has to outlive the table. Span
    // and count are passed as pointers, so those rows keep a local string to point at. Rows sit
    // just past a limit where there is one: 33 characters against 32, 65 against 64, 2147483648
    // against 2147483647, 101 against 100.
    const std::vector<Case> cases = {
        {"malformed JSON", [] { bv::ParseObject("{\"a\": "); }, "malformed JSON"},
        {"an array", [] { bv::ParseObject("[1]"); }, "JSON object"},
        {"nested too deep", [&] { bv::ParseObject("{\"a\": " + deep + "}"); }, "deeper than 16"},
        {"a number too large for a double", [] { bv::ParseObject(R"({"score": 1e999})"); }, "malformed JSON"},
        {"name missing", [] { bv::Name(json::object(), "name"); }, "missing"},
        {"name a number", [] { bv::Name(json{{"name", 5}}, "name"); }, "string"},
        {"name blank", [] { bv::Name(json{{"name", "   "}}, "name"); }, "empty"},
        {"name 33 characters", [] { bv::Name(json{{"name", std::string(33, 'n')}}, "name"); }, "longer than 32"},
        {"name with a newline", [] { bv::Name(json{{"name", "a\nb"}}, "name"); }, "control"},
        {"name with U+2028", [] { bv::Name(json{{"name", "a\xe2\x80\xa8"}}, "name"); }, "control"},
        {"name with a C1 control", [] { bv::Name(json{{"name", "a\xc2\x85"}}, "name"); }, "control"},
        {"registration name too long", [] { bv::RegistrationName(json{{"name", std::string(40, 'x')}}.dump()); }, "longer"},
        {"report id missing", [] { bv::ReportId(json::object()); }, "missing"},
        {"report id with a colon", [] { bv::ReportId(json{{"reportId", "a:b"}}); }, "letters"},
        {"report id of 65", [] { bv::ReportId(json{{"reportId", std::string(65, 'r')}}); }, "letters"},
        {"score negative", [] { bv::Score(json{{"score", -1}}); }, "outside"},
        {"score 2^31", [] { bv::Score(json{{"score", 2147483648LL}}); }, "outside"},
        {"score 1.5", [] { bv::Score(json{{"score", 1.5}}); }, "whole number"},
        {"score as text", [] { bv::Score(json{{"score", "3"}}); }, "a number"},
        {"span month", [] { const std::string s = "month"; bv::SpanOf(&s); }, "all, day or week"},
        {"count 0", [] { const std::string s = "0"; bv::Count(&s); }, "1 to 100"},
        {"count 101", [] { const std::string s = "101"; bv::Count(&s); }, "1 to 100"},
        {"count -1", [] { const std::string s = "-1"; bv::Count(&s); }, "1 to 100"},
        {"ids not an array", [] { bv::Ids(json{{"ids", "a"}}); }, "array"},
        {"ids with a number", [] { bv::Ids(json{{"ids", {1}}}); }, "array"},
        {"101 ids", [] { bv::Ids(json{{"ids", std::vector<std::string>(101, "a")}}); }, "at most 100"},
    };
    for (const Case& c : cases) {
        try {
            c.check();
            // Reached when the check returns normally. ADD_FAILURE does not stop the test, so the
            // remaining rows still run and one run shows each row that was accepted.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const BadInput& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(BoardValidation, LimitsAreInclusiveAndDefaultsApply) {
    std::string name32;
    // The two-byte character makes the byte length 64, so acceptance shows that the limit of 32
    // counts characters, not bytes.
    for (int i = 0; i < 32; ++i) name32 += "\xc3\xa9";  // 32 characters, 64 bytes
    EXPECT_EQ(bv::Name(json{{"name", name32}}, "name"), name32);
    // Registration may leave the name out: an empty body and an object without a name both give
    // the default, while bv::Name refuses a missing field.
    EXPECT_EQ(bv::RegistrationName(""), "Player");
    EXPECT_EQ(bv::RegistrationName("{}"), "Player");
    EXPECT_EQ(bv::RegistrationName(R"({"name": "Anna"})"), "Anna");
    // 2^31 - 1 is the highest score accepted; one more is refused in the table above.
    EXPECT_EQ(bv::Score(json{{"score", 2147483647}}), 2147483647);
    EXPECT_EQ(bv::Score(json{{"score", 0}}), 0);
    EXPECT_EQ(bv::ReportId(json{{"reportId", std::string(64, 'r')}}), std::string(64, 'r'));
    // A null pointer means that the parameter was not given, which selects the default rather than
    // an error.
    EXPECT_EQ(bv::Count(nullptr), 10);
    const std::string hundred = "100", week = "week";
    EXPECT_EQ(bv::Count(&hundred), 100);
    EXPECT_EQ(bv::SpanOf(nullptr), Span::AllTime);
    EXPECT_EQ(bv::SpanOf(&week), Span::Week);
    // An empty list is valid input and gives no ids; the refusals concern the type and more than
    // 100 entries.
    EXPECT_EQ(bv::Ids(json{{"ids", json::array()}}).size(), 0u);
}

TEST(Credentials, TokenHashIsTheSha256OfTheWholeToken) {
    // Known answers, and the same digest again on this thread and on another one (each keeps its
    // own hashing context).
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // The second identical call would differ if state from the first digest stayed in the thread's
    // context.
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    std::string other;
    // The join comes before `other` is read, so the write in the thread is complete and visible
    // here.
    std::thread([&] { other = Sha256Hex("abc"); }).join();
    EXPECT_EQ(other, Sha256Hex("abc"));

    const auto c = Credentials::FromToken("p-1_x.secret");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->playerId, "p-1_x");
    // The hash covers id, dot and secret together, so hashing the part after the dot alone would
    // not match.
    EXPECT_EQ(c->tokenHash, Sha256Hex("p-1_x.secret"));
    // In turn: no separator, an empty id, a space in the id, and a quote in the id.
    for (const char* bad : {"nodot", ".secret", "p 1.secret", "p\"1.secret"}) EXPECT_FALSE(Credentials::FromToken(bad)) << bad;
}

TEST(RedisAddress, IsReadStrictly) {
    struct Case {
        const char* text;
        bool ok;
        std::string host;
        int port;
    };
    // Ports run from 1 to 65535, digits only, so 0, 65536, "+80" and "63x9" fail. Brackets around
    // an IPv6 host are removed from the result, and a unix path has to be absolute.
    const std::vector<Case> cases = {
        {"127.0.0.1:6379", true, "127.0.0.1", 6379},
        {"redis.internal:1", true, "redis.internal", 1},
        {"[::1]:65535", true, "::1", 65535},
        {"127.0.0.1:63x9", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {"127.0.0.1:0", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:+80", false, "", 0},
        {"127.0.0.1", false, "", 0},
        {":6379", false, "", 0},
        {"unix:", false, "", 0},
        {"unix:relative.sock", false, "", 0},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so a reason left by an earlier row cannot satisfy the check below.
        std::string why;
        const auto a = RedisAddress::Parse(c.text, why);
        EXPECT_EQ(a.has_value(), c.ok) << c.text;
        // Both conditions are needed: the first guards the dereference, the second skips comparing
        // a wrongly accepted address with the blank fields of a refused row.
        if (a && c.ok) {
            EXPECT_EQ(a->host, c.host) << c.text;
            EXPECT_EQ(a->port, c.port) << c.text;
        }
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << c.text;
        }
    }
    std::string why;
    const auto socket = RedisAddress::Parse("unix:/run/redis/redis.sock", why);
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->unixPath, "/run/redis/redis.sock");

    const auto list = RedisAddress::ParseList("127.0.0.1:26379,127.0.0.1:26380", why);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 2u);
    // The trailing comma leaves an empty last entry, which refuses the whole list instead of being
    // skipped.
    EXPECT_FALSE(RedisAddress::ParseList("127.0.0.1:26379,", why));
    // A socket path is valid for Parse but not as a list entry.
    EXPECT_FALSE(RedisAddress::ParseList("unix:/tmp/s.sock", why));
}

}  // namespace
