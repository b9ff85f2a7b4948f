// Parsed data files: values, file order, and messages that point at the fault.
#include <gtest/gtest.h>

#include "platform/json.h"

namespace {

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

struct ReaderCase {
    const char* text;
    const char* expected;  // the whole message
};

class JsonReaderFaults : public ::testing::TestWithParam<ReaderCase> {};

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
    EXPECT_EQ(error.rfind("c.json: not valid JSON (line 1", 0), 0u) << error;
}

}  // namespace
