/*
 * Checks the reading of the stable's JSON from both sides: a table of faulty documents that must
 * be refused, and the shipped file that must load. Each table row goes to StableData::Parse as
 * text, with a file name that serves as a label; a refusal is a false result plus an error string
 * that starts with that label. The shipped file goes through StableData::Load, which reports
 * trouble through the same kind of string.
 */
#include "scenes/stable_data.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Built once at start-up by a lambda called on the spot. It holds 33 horses, one over the limit of
// 32, while the rider list is valid, so the count is the only fault. The comma goes before every
// entry but the first.
const std::string kThirtyThreeHorses = [] {
    std::string s = R"({"horses": [)";
    for (int i = 0; i < 33; ++i) s += (i ? "," : "") + std::string(R"({"name": "A", "coat": "#000000"})");
    return s + R"(], "riders": [{"name": "R", "jacket": "#000000", "price": 0}]})";
}();
const std::string kThirtyThreeRiders = [] {
    std::string s = R"({"horses": [{"name": "A", "coat": "#000000"}], "riders": [)";
    for (int i = 0; i < 33; ++i) s += (i ? "," : "") + std::string(R"({"name": "R", "jacket": "#000000", "price": 0})");
    return s + "]}";
}();

// Holds bare pointers, so the text must outlive the tests. String literals do, and so do the two
// long documents above, being constants at namespace scope.
struct BadCase {
    const char* name;
    const char* json;
    const char* message;
};

class StableDataRejects : public ::testing::TestWithParam<BadCase> {};

TEST_P(StableDataRejects, WithAMessageNamingTheFileAndField) {
    std::string error;
    EXPECT_FALSE(StableData::Parse(GetParam().json, "stable.json", error));
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(error.rfind("stable.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// A row should carry a single fault, with the rest of its document valid; otherwise another check
// might answer first with a different message. 1e400, for instance, is beyond the largest double,
// about 1.8e308, and must be reported as too large rather than as a first price that is not 0. The
// names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, StableDataRejects,
    ::testing::Values(
        BadCase{"BrokenJson", R"({"horses": )", "not valid JSON"},
        BadCase{"NoRiders", R"({"horses": [{"name": "A", "coat": "#000000"}]})", "field \"riders\" is missing"},
        BadCase{"EmptyHorses", R"({"horses": [], "riders": [{"name": "R", "jacket": "#000000", "price": 0}]})",
                "horses: must be a list of at least one entry"},
        BadCase{"BadCoat",
                R"({"horses": [{"name": "A", "coat": "brown"}], "riders": [{"name": "R", "jacket": "#000000", "price": 0}]})",
                "horses[0].coat: must be a colour"},
        BadCase{"EmptyName",
                R"({"horses": [{"name": "", "coat": "#000000"}], "riders": [{"name": "R", "jacket": "#000000", "price": 0}]})",
                "horses[0].name"},
        BadCase{"FirstRiderNotFree",
                R"({"horses": [{"name": "A", "coat": "#000000"}], "riders": [{"name": "R", "jacket": "#000000", "price": 5}]})",
                "riders[0].price: must be 0"},
        BadCase{"NegativePrice",
                R"({"horses": [{"name": "A", "coat": "#000000"}], "riders": [{"name": "R", "jacket": "#000000", "price": 0},
                   {"name": "S", "jacket": "#000000", "price": -1}]})",
                "riders[1].price"},
        BadCase{"PriceBeyondADouble",
                R"({"horses": [{"name": "A", "coat": "#000000"}], "riders": [{"name": "R", "jacket": "#000000", "price": 1e400}]})",
                "stable.json: riders[0].price: the number is too large"},
        BadCase{"TooManyHorses", kThirtyThreeHorses.c_str(), "stable.json: horses: holds 33 horses; at most 32"},
        BadCase{"TooManyRiders", kThirtyThreeRiders.c_str(), "stable.json: riders: holds 33 riders; at most 32"},
        BadCase{"RiderAboutNotText",
                R"({"horses": [{"name": "A", "coat": "#000000"}], "riders": [{"name": "R", "jacket": "#000000", "price": 0, "about": 5}]})",
                "riders[0].about"},
        BadCase{"MissingJacket", R"({"horses": [{"name": "A", "coat": "#000000"}], "riders": [{"name": "R", "price": 0}]})",
                "riders[0]: field \"jacket\" is missing"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StableData, ShippedStableHasThreeHorsesAndThreeRidersWithAFreeFirstRider) {
    std::string error;
    auto data = StableData::Load(std::string(CR_SOURCE_DIR) + "/data/stable.json", error);
    ASSERT_TRUE(data) << error;
    EXPECT_GE(data->horses.size(), 3u);
    // Stops the test here if riders are missing, because the next lines index into the list.
    ASSERT_GE(data->riders.size(), 3u);
    EXPECT_EQ(data->riders[0].price, 0);
    EXPECT_GT(data->riders[1].price, 0);
    for (const RiderSpec& r : data->riders) EXPECT_FALSE(r.about.empty()) << r.name << " has no line for the stable's card";
    // Colour channels are scaled from 0-255 to 0-1: 0xe8 is 232, which gives about 0.91.
    EXPECT_NEAR(data->horses[2].coat.r, 0xe8 / 255.0f, 1e-6f);
}
}  // namespace
