/*
 * Checks how the course file is read, from its refusals to the courses that ship with the game. A
 * table of broken JSON texts goes through one parameterised test, which wants no data back and an
 * error that begins with the file name and contains the fragment listed for the case. Small string
 * helpers splice pieces of JSON into a valid course for the table. After it come texts that must
 * be read, compared with positions worked out by hand, then the lookup by level and loading from
 * disk. The last test holds the real data file to a curve of rising difficulty.
 */
#include "scenes/course_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>

namespace {
// A valid one-course file; each case below breaks one thing in it.
std::string Course(const std::string& hurdles, const std::string& waypoints, const std::string& extra = "") {
    // The extra text lands right after the allowedPenalties value, so it has to bring its own
    // leading comma, as in the UnknownField case. Hurdles and waypoints land inside list brackets:
    // several entries need commas between them, and an empty string gives an empty list.
    return R"({"courses": [{"time": 60, "allowedPenalties": 1)" + extra + R"(, "hurdles": [)" + hurdles +
           R"(], "waypoints": [)" + waypoints + "]}]}";
}
const std::string kHurdle = R"({"position": [0, 0, 10], "heading": 0, "bars": [0.3, 0.55, 0.8, 1.05, 1.3], "width": 3})";
// With heading 0 the offset runs along +z, so this waypoint lies at z = 10 + 8 = 18, beyond the
// hurdle.
const std::string kWaypoint = R"({"hurdle": 0, "offset": 8, "stopingDistance": 2.5})";

struct BadCase {
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // must be unique and hold only letters, digits and underscores.
    const char* name;
    std::string json;
    const char* message;  // a fragment naming the field
};

class CourseDataRejects : public ::testing::TestWithParam<BadCase> {};

TEST_P(CourseDataRejects, WithAMessageNamingTheFileAndField) {
    std::string error;
    auto data = CourseData::Parse(GetParam().json, "courses.json", error);
    EXPECT_FALSE(data.has_value());
    // Searching backwards from index 0 can match only at the very start, so this is a prefix
    // check: 0 when the file name leads the message, npos otherwise.
    EXPECT_EQ(error.rfind("courses.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

std::string Repeat(const std::string& entry, int n) {
    std::string s;
    // The comma goes before each entry but the first, since JSON allows none after the last: three
    // copies of x give "x,x,x".
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + entry;
    return s;
}

// Takes the bars as raw JSON with their brackets, so that a case can change the length of the list
// as well as its heights.
std::string BarHurdle(const std::string& bars) {
    return R"({"position": [0, 0, 10], "heading": 0, "bars": )" + bars + R"(, "width": 3})";
}

// Size limits are probed one step past: 61 hurdles against 60, 241 waypoints against 240.
// BarsTouching leaves 0.4 - 0.3 = 0.1 where 0.15 is needed, and HurdleOffThePath puts a hurdle at
// x = 40 beside waypoints that both lie at x = 0, hence the 40.0 in its message. The chapterRoom
// cases cut the first character, the opening brace, off a valid text with substr(1) and put their
// own brace and field before the rest.
INSTANTIATE_TEST_SUITE_P(
    Table, CourseDataRejects,
    ::testing::Values(
        BadCase{"BrokenJson", R"({"courses": [)", "not valid JSON"},
        BadCase{"TopLevelList", "[]", "top level"},
        BadCase{"NoCourses", R"({"courses": []})", "courses: must be a list of at least one course"},
        BadCase{"ElevenCourses",
                R"({"courses": [)" + [] {
                    // The eleven entries are empty objects that lack their required fields too, so
                    // the expected message also asks for the count to be reported in spite of
                    // those.
                    std::string s;
                    for (int i = 0; i < 11; ++i) s += (i ? "," : "") + std::string("{}");
                    return s;
                }() + "]}",
                "holds 11 courses"},
        BadCase{"MissingTime", R"({"courses": [{"allowedPenalties": 1, "hurdles": [], "waypoints": []}]})",
                "courses[0]: field \"time\" is missing"},
        BadCase{"TimeNotWhole", R"({"courses": [{"time": 1.5, "allowedPenalties": 1}]})", "courses[0].time"},
        BadCase{"NegativeAllowance", R"({"courses": [{"time": 60, "allowedPenalties": -1}]})",
                "courses[0].allowedPenalties"},
        BadCase{"UnknownField", Course(kHurdle, kWaypoint, R"(, "tiem": 3)"), "unknown field \"tiem\""},
        BadCase{"NoHurdles", Course("", kWaypoint), "courses[0].hurdles: must be a list of at least one hurdle"},
        BadCase{"NoWaypoints", Course(kHurdle, ""), "courses[0].waypoints: must be a list of at least one waypoint"},
        BadCase{"HurdleIndexOutOfRange", Course(kHurdle, R"({"hurdle": 1})"),
                "courses[0].waypoints[0].hurdle: 1 is out of range (1 hurdles)"},
        BadCase{"NegativeHurdleIndex", Course(kHurdle, R"({"hurdle": -1})"), "waypoints[0].hurdle: -1 is out of range"},
        BadCase{"WaypointWithBoth", Course(kHurdle, R"({"hurdle": 0, "position": [0, 0, 0]})"), "waypoints[0]: needs either"},
        BadCase{"WaypointWithNeither", Course(kHurdle, R"({"stopingDistance": 2})"), "waypoints[0]: needs either"},
        BadCase{"ZeroStoppingDistance", Course(kHurdle, R"({"position": [0, 0, 0], "stopingDistance": 0})"),
                "waypoints[0].stopingDistance: must be above 0"},
        BadCase{"PositionOfTwo", Course(kHurdle, R"({"position": [0, 0]})"), "waypoints[0].position: must be a list of three"},
        BadCase{"BarTooHigh", Course(BarHurdle("[0.3, 0.55, 0.8, 1.05, 1.4]"), kWaypoint),
                "hurdles[0].bars[4]: is higher than the top height of 1.3"},
        BadCase{"BarsTouching", Course(BarHurdle("[0.3, 0.4, 0.8, 1.05, 1.3]"), kWaypoint),
                "hurdles[0].bars[1]: must be at least 0.15 above"},
        BadCase{"FourBars", Course(BarHurdle("[0.3, 0.55, 0.8, 1.05]"), kWaypoint), "hurdles[0].bars: must be a list of 5"},
        BadCase{"BarOnGround", Course(BarHurdle("[0, 0.55, 0.8, 1.05, 1.3]"), kWaypoint), "hurdles[0].bars[0]"},
        BadCase{"NarrowLane",
                Course(R"({"position": [0, 0, 10], "heading": 0, "bars": [0.3, 0.55, 0.8, 1.05, 1.3], "width": 1})",
                       kWaypoint),
                "hurdles[0].width: must lie between 1.5 and 8"},
        BadCase{"TimeBeyondADouble", R"({"courses": [{"time": 1e999, "allowedPenalties": 1}]})",
                "courses[0].time: the number is too large"},
        BadCase{"BarBeyondADouble", Course(BarHurdle("[0.3, 0.55, 0.8, 1.05, 1e400]"), kWaypoint),
                "courses[0].hurdles[0].bars[4]: the number is too large"},
        BadCase{"DeepNesting", Course(kHurdle, std::string(20000, '[') + std::string(20000, ']')),
                "courses[0].waypoints[0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]"
                "[0][0]: nested deeper than 32 levels"},
        BadCase{"TooManyHurdles", Course(Repeat(kHurdle, 61), kWaypoint), "courses[0].hurdles: holds 61 hurdles; at most 60"},
        BadCase{"TooManyWaypoints", Course(kHurdle, Repeat(kWaypoint, 241)),
                "courses[0].waypoints: holds 241 waypoints; at most 240"},
        BadCase{"HurdleOffThePath",
                Course(kHurdle + "," + R"({"position": [40, 0, 10], "heading": 0, "bars": [0.3, 0.55, 0.8, 1.05, 1.3], "width": 3})",
                       kWaypoint + R"(, {"position": [0, 0, 40]})"),
                "courses[0].hurdles[1]: lies 40.0 from the waypoint path"},
        // Floats 1 m apart at 1e7 make a course that cannot be won; near 3e38 nothing is judged at all.
        BadCase{"HurdleShiftedFarOut",
                Course(R"({"position": [1e7, 0, 10], "heading": 0, "bars": [0.3, 0.55, 0.8, 1.05, 1.3], "width": 3})",
                       kWaypoint),
                "courses[0].hurdles[0].position[0]: 1e+07 lies beyond 1000 from the centre of the world"},
        BadCase{"WaypointAtTheEdgeOfAFloat", Course(kHurdle, kWaypoint + R"(, {"position": [0, 0, -3e38]})"),
                "courses[0].waypoints[1].position[2]: -3e+38 lies beyond 1000"},
        BadCase{"HurdleJustOutside",
                Course(R"({"position": [0, 1000.5, 10], "heading": 0, "bars": [0.3, 0.55, 0.8, 1.05, 1.3], "width": 3})",
                       kWaypoint),
                "courses[0].hurdles[0].position[1]: 1000.5 lies beyond 1000"},
        BadCase{"OffsetOutOfTheWorld", Course(kHurdle, R"({"hurdle": 0, "offset": 2e6})"),
                "courses[0].waypoints[0].offset: puts the waypoint's z at 2.00001e+06, which lies beyond 1000"},
        BadCase{"StoppingDistanceWiderThanTheRing", Course(kHurdle, R"({"hurdle": 0, "offset": 8, "stopingDistance": 3e38})"),
                "courses[0].waypoints[0].stopingDistance: must be at most 50"},
        BadCase{"RoomTooSmall", R"({"chapterRoom": [1, 0.5, 0.8], )" + Course(kHurdle, kWaypoint).substr(1),
                "chapterRoom[1]: must lie between 0.7 and 1"},
        BadCase{"RoomForTwoChapters", R"({"chapterRoom": [1, 0.9], )" + Course(kHurdle, kWaypoint).substr(1),
                "chapterRoom: must be a list of 3 numbers"},
        BadCase{"HeadingText",
                Course(R"({"position": [0, 0, 10], "heading": "north", "bars": [0.3, 0.55, 0.8, 1.05, 1.3], "width": 3})",
                       kWaypoint),
                "hurdles[0].heading: must be a number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CourseData, ReadsAValidCourseAndPlacesHurdleWaypointsOnTheRideLine) {
    std::string error;
    const std::string hurdle90 =
        R"({"position": [4, 0, 10], "heading": 90, "bars": [0.3, 0.55, 0.8, 1.05, 1.3], "width": 3})";
    // Both waypoints travel in one string, because it is pasted whole between the list's brackets.
    auto data = CourseData::Parse(Course(hurdle90, R"({"hurdle": 0, "offset": -6}, {"position": [1, 2, 3]})"),
                                  "courses.json", error);
    ASSERT_TRUE(data) << error;
    const CourseSpec& c = data->courses.at(0);
    EXPECT_EQ(c.time, 60);
    EXPECT_EQ(c.allowedPenalties, 1);
    ASSERT_EQ(c.waypoints.size(), 2u);
    // Heading 90 rides along +x, so 6 before the hurdle is 6 to its -x side.
    EXPECT_NEAR(c.waypoints[0].position.x, -2.0f, 1e-4f);
    // The offset moves the waypoint along the heading only: x goes from 4 to 4 - 6 = -2 while z
    // keeps the hurdle's 10. The tolerance leaves room for rounding in the turn by 90 degrees.
    EXPECT_NEAR(c.waypoints[0].position.z, 10.0f, 1e-4f);
    // The JSON gives this waypoint no stopping distance, so 1 is the default that the parser fills
    // in.
    EXPECT_FLOAT_EQ(c.waypoints[0].stopingDistance, 1.0f);
    // The hurdle's right axis points back towards the approach, as the jump guide expects.
    const Vector3 right = c.hurdles[0].Rotation() * Vector3::right();
    // A turn by the heading alone would put the right axis across the ride line, on z, with x near
    // 0. Expecting -1 here pins the further quarter turn that Rotation() adds.
    EXPECT_NEAR(right.x, -1.0f, 1e-4f);
    EXPECT_NEAR(right.z, 0.0f, 1e-4f);
}

TEST(CourseData, PointsAndDistancesUpToTheirBoundsAreKept) {
    std::string error;
    // The bounds are inclusive. Here x sits on -1000 itself, and the waypoint reaches z = 990 + 10
    // = 1000 through its offset, so the sum is held to the same limit as a position written out.
    const std::string atTheEdge =
        R"({"position": [-1000, 0, 990], "heading": 0, "bars": [0.3, 0.55, 0.8, 1.05, 1.3], "width": 3})";
    auto data = CourseData::Parse(Course(atTheEdge, R"({"hurdle": 0, "offset": 10, "stopingDistance": 50})"),
                                  "courses.json", error);
    ASSERT_TRUE(data) << error;
    EXPECT_FLOAT_EQ(data->courses[0].waypoints[0].position.z, 1000.0f);
    EXPECT_FLOAT_EQ(data->courses[0].waypoints[0].stopingDistance, 50.0f);
}

TEST(CourseData, ForLevelNamesTheMissingLevel) {
    std::string error;
    auto data = CourseData::Parse(Course(kHurdle, kWaypoint), "courses.json", error);
    ASSERT_TRUE(data) << error;
    EXPECT_NE(data->ForLevel(1, error), nullptr);
    // Levels count from 1 while the list counts from 0, so one course serves level 1 and both 2
    // and 0 are outside. A failed lookup returns null and puts the reason in error.
    EXPECT_EQ(data->ForLevel(2, error), nullptr);
    EXPECT_EQ(error, "courses.json: there is no course for level 2 (it holds 1 course)");
    EXPECT_EQ(data->ForLevel(0, error), nullptr);
}

TEST(CourseData, MissingFileIsAnErrorNamingIt) {
    std::string error;
    EXPECT_FALSE(CourseData::Load("/nonexistent/courses.json", error));
    EXPECT_EQ(error, "/nonexistent/courses.json: cannot be opened");
}

TEST(CourseData, ShippedCoursesLoadAndRiseInDifficulty) {
    std::string error;
    // CR_SOURCE_DIR must be defined by the build as the path of the source tree, so the test reads
    // the data file there and does not depend on the working directory.
    auto data = CourseData::Load(std::string(CR_SOURCE_DIR) + "/data/courses.json", error);
    ASSERT_TRUE(data) << error;
    // Stops the test here on a shorter list, because the next lines index the first three courses
    // directly.
    ASSERT_GE(data->courses.size(), 3u);
    EXPECT_EQ(data->courses[0].hurdles.size(), 4u);
    EXPECT_EQ(data->courses[1].hurdles.size(), 6u);
    EXPECT_EQ(data->courses[2].hurdles.size(), 8u);
    for (size_t i = 1; i < data->courses.size(); ++i)
        EXPECT_GE(data->courses[i].hurdles.size(), data->courses[i - 1].hurdles.size()) << "course " << i;

    // A warm-up first: no turn sharper than 90 degrees on level 1, with room after each turn; the
    // sharpest turn grows through the chapter up to a turn about; the later chapters ride the same
    // courses with less room.
    auto sharpest = [](const CourseSpec& c) {
        // Stays 0 for a course with fewer than two hurdles, which has no turn. DeltaAngle takes
        // the short way round, so headings of 350 and 10 count as a turn of 20, not 340.
        float most = 0;
        for (size_t i = 1; i < c.hurdles.size(); ++i)
            most = std::max(most, std::fabs(Mathf::DeltaAngle(c.hurdles[i - 1].heading, c.hurdles[i].heading)));
        return most;
    };
    // Only a pair of fences with different headings has to lie 30 or more apart; fences in a
    // straight line may stand closer.
    const CourseSpec& first = data->courses[0];
    EXPECT_LE(sharpest(first), 90.0f);
    for (size_t i = 1; i < first.hurdles.size(); ++i)
        if (first.hurdles[i].heading != first.hurdles[i - 1].heading)
            EXPECT_GE(Vector3::Distance(first.hurdles[i].position, first.hurdles[i - 1].position), 30.0f) << "fence " << i + 1;
    for (size_t i = 1; i < data->courses.size(); ++i)
        EXPECT_GE(sharpest(data->courses[i]), sharpest(data->courses[i - 1])) << "course " << i + 1;
    // A turn measured the short way round cannot exceed 180, so this asks the last course for a
    // full turn about.
    EXPECT_GE(sharpest(data->courses.back()), 180.0f);
    EXPECT_FLOAT_EQ(data->RoomFor(1), 1.0f);
    EXPECT_LT(data->RoomFor(2), data->RoomFor(1));
    EXPECT_LT(data->RoomFor(3), data->RoomFor(2));
}
}  // namespace
