// Parsed data files: values, file order, and messages that point at the fault.
#include <gtest/gtest.h>

#include "platform/json.h"
#include "support/temp_folder.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>

namespace {

// Feeds good and faulty JSON to JsonValue, which parses, and to JsonReader, which wraps it with a
// file label and typed field checks. Both report through an error string the caller owns; the
// reader keeps hold of it from construction, so tests read it after each call. Messages are
// compared in full where the wording is fixed, otherwise by prefix or fragment. File tests cover
// what must be refused before any content is parsed: folders, oversized files, pipes, devices and
// sockets.
TEST(Json, ValuesKeepTheirKindsAndObjectsTheirFileOrder) {
    std::string error;
    auto doc = JsonValue::Parse(R"({"z": 1, "a": 2.5, "m": [true, null, "t"], "big": 12345678901})", error);
    ASSERT_TRUE(doc) << error;
    ASSERT_EQ(doc->members().size(), 4u);
    EXPECT_EQ(doc->members()[0].first, "z");  // not sorted
    EXPECT_EQ(doc->members()[1].first, "a");
    EXPECT_TRUE(doc->Find("z")->isInteger());
    EXPECT_FALSE(doc->Find("a")->isInteger());
    EXPECT_DOUBLE_EQ(doc->Find("a")->number(), 2.5);
    // Too large for 32 bits, so the integer must be kept in 64.
    EXPECT_EQ(doc->Find("big")->integer(), 12345678901LL);
    const JsonValue& m = *doc->Find("m");
    ASSERT_TRUE(m.isArray());
    EXPECT_TRUE(m[0].boolean());
    EXPECT_TRUE(m[1].isNull());
    EXPECT_EQ(m[2].string(), "t");
    EXPECT_EQ(doc->Find("nothing"), nullptr);
    EXPECT_EQ(m.Find("z"), nullptr);  // not an object
}

TEST(Json, SyntaxErrorsSayWhere) {
    std::string error;
    EXPECT_FALSE(JsonValue::Parse("{\n  \"a\": 1,\n  \"b\": }", error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    EXPECT_FALSE(JsonValue::ParseFile("/nonexistent/file.json", error));
    EXPECT_EQ(error, "cannot be opened");
}

// The text is a std::string because some cases are built at run time; the other members point at
// literals.
struct LimitCase {
    const char* name;
    std::string text;
    const char* field;    // where the fault is
    const char* message;  // a fragment of what it is
};
class JsonLimits : public ::testing::TestWithParam<LimitCase> {};

// Past these the parser would abort the process or take its stack; each is an error at its place.
TEST_P(JsonLimits, AreAnErrorAtTheFaultyValue) {
    std::string error, field;
    EXPECT_FALSE(JsonValue::Parse(GetParam().text, error, &field));
    EXPECT_EQ(field, GetParam().field);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;

    JsonReader r("data.json", error);
    EXPECT_FALSE(r.ParseText(GetParam().text));
    // Searching backwards from position 0 can match just at the start, so this checks that the
    // message begins with file and field.
    EXPECT_EQ(error.rfind(std::string("data.json: ") + GetParam().field + ": ", 0), 0u) << error;
}

// A double ends near 1.8e308, so 1e999 and 400 nines both overflow, with or without an exponent.
// Thirty-two nested containers are allowed and the 33rd is the fault, so its path in a pure array
// has 32 indexes. In DeepObjects the outer object uses up one level, which leaves one index fewer
// after the a.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonLimits,
    ::testing::Values(LimitCase{"HugeExponent", R"({"a": [1, 1e999]})", "a[1]", "the number is too large"},
                      LimitCase{"HugeNegative", R"({"a": {"b": -1e400}})", "a.b", "the number is too large"},
                      LimitCase{"FourHundredDigits", "[" + std::string(400, '9') + "]", "[0]", "the number is too large"},
                      LimitCase{"TwentyThousandLevels", std::string(20000, '[') + std::string(20000, ']'),
                                "[0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]"
                                "[0][0][0][0]",
                                "nested deeper than 32 levels"},
                      LimitCase{"DeepObjects", R"({"a":)" + std::string(40, '[') + "1" + std::string(40, ']') + "}",
                                "a[0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]",
                                "nested deeper"}),
    [](const auto& info) { return std::string(info.param.name); });

// The other side of the limit: exactly kMaxDepth levels must still parse.
TEST(Json, NestingUpToTheLimitReads) {
    std::string error;
    auto doc = JsonValue::Parse(std::string(JsonValue::kMaxDepth, '[') + std::string(JsonValue::kMaxDepth, ']'), error);
    EXPECT_TRUE(doc) << error;
}

TEST(Json, FilesTooLargeOrNotFilesAreRefusedUnread) {
    const TempFolder temp("clearround-json");
    const std::filesystem::path& dir = temp.path();
    std::string error;
    EXPECT_FALSE(JsonValue::ParseFile(dir, error));
    EXPECT_EQ(error, "is a folder, not a file");

    const std::filesystem::path big = dir / "big.json";
    {
        // The inner block closes the stream, so the whole file is on disk before its size matters.
        std::ofstream out(big);
        out << "[";
        // Each round writes two bytes, which makes kMaxFileBytes in all; the brackets and last
        // zero add three more. The text is valid JSON, so size is the one reason to refuse it.
        for (std::uintmax_t i = 0; i < JsonValue::kMaxFileBytes / 2; ++i) out << "0,";
        out << "0]";
    }
    EXPECT_FALSE(JsonValue::ParseFile(big, error));
    EXPECT_EQ(error, "is larger than 1024 KiB; no data file of the game is");
    JsonReader r("big.json", error);
    EXPECT_FALSE(r.ParseFile(big));
    EXPECT_EQ(error, "big.json: is larger than 1024 KiB; no data file of the game is");
}

// A named pipe blocks whoever opens it for reading until a writer comes, and a device may never
// end: neither may hold up the game. Each is refused at once, by what the path names in the end.
TEST(Json, NamedPipesDevicesAndSocketsAreRefusedWithoutWaiting) {
    const TempFolder temp("clearround-json");
    const std::filesystem::path& dir = temp.path();
    const std::filesystem::path pipe = dir / "courses.json";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The link checks that the file type is taken from the target, not from the link itself.
    std::filesystem::create_symlink(pipe, dir / "link.json");
    const std::filesystem::path socketPath = dir / "socket.json";
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    // Binding is enough to create the socket's entry in the folder; nobody has to listen on it.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    const std::pair<std::filesystem::path, const char*> cases[] = {
        {pipe, "is a named pipe, not a regular file"},
        {dir / "link.json", "is a named pipe, not a regular file"},
        {"/dev/zero", "is a device, not a regular file"},
        {socketPath, "is a socket, not a regular file"},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path.string());
        // Reading runs on its own thread so that a blocked open can be timed. The path is copied
        // into the lambda, and the error string lives there and comes back with the result, so the
        // threads share neither.
        auto reading = std::async(std::launch::async, [path = path] {
            std::string error;
            JsonReader r(path.filename().string(), error);
            const bool read = r.ParseFile(path).has_value();
            return std::make_pair(read, error);
        });
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "still waiting on the file after 10 s";
            // A writer that comes and goes lets the blocked open return, so the test can end.
            const int w = open(pipe.c_str(), O_WRONLY);
            if (w >= 0) close(w);
        }
        // Waits for the thread if it is still running, which is why a blocked open has to be
        // released first.
        const auto [read, error] = reading.get();
        EXPECT_FALSE(read);
        EXPECT_EQ(error, path.filename().string() + ": " + message);
    }
    close(sock);
}

struct ReaderCase {
    const char* text;
    const char* expected;  // the whole message
};

class JsonReaderFaults : public ::testing::TestWithParam<ReaderCase> {};

// Reads fields the way a data file's loader would and stops at the first fault in the required
// part, so one message is left to compare. The checks run in order: n present, n whole and within
// 0 to 10, no unknown names, then the optional f and t. A missing optional field is no fault: the
// case with an empty t has no f, and expects a complaint about t alone.
TEST_P(JsonReaderFaults, NameTheFileAndTheField) {
    std::string error;
    JsonReader r("data.json", error);
    auto doc = r.ParseText(GetParam().text);
    if (doc) {
        int n = 0;
        float f = 0;
        std::string t;
        const JsonValue* v = r.Field(*doc, "top level", "n", true);
        if (v && r.Integer(*v, "n", n, 0, 10) && r.OnlyFields(*doc, "top level", {"n", "f", "t"})) {
            if (const JsonValue* fv = r.Field(*doc, "top level", "f", false)) r.Number(*fv, "f", f);
            if (const JsonValue* tv = r.Field(*doc, "top level", "t", false)) r.Text(*tv, "t", t);
        }
    }
    EXPECT_EQ(error, GetParam().expected);
}

// The last row is the good one: an empty expectation means that no check wrote a message.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonReaderFaults,
    ::testing::Values(ReaderCase{R"({"f": 1})", "data.json: top level: field \"n\" is missing"},
                      ReaderCase{R"({"n": 1.5})", "data.json: n: must be a whole number"},
                      ReaderCase{R"({"n": 11})", "data.json: n: is out of range"},
                      ReaderCase{R"({"n": 1, "x": 0})", "data.json: top level: unknown field \"x\""},
                      ReaderCase{R"({"n": 1, "f": "1"})", "data.json: f: must be a number"},
                      ReaderCase{R"({"n": 1, "t": ""})", "data.json: t: must be a non-empty text"},
                      ReaderCase{R"({"n": 1, "f": 2, "t": "ok"})", ""}));

TEST(JsonReader, BrokenTextIsNotValidJson) {
    std::string error;
    JsonReader r("c.json", error);
    EXPECT_FALSE(r.ParseText("{\"a\": [1, 2"));
    // Just the beginning is compared, leaving the rest of the message free.
    EXPECT_EQ(error.rfind("c.json: not valid JSON (line 1", 0), 0u) << error;
}

}  // namespace
