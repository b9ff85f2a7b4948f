#pragma once
// The shipped courses (data/courses.json): one entry per level, in level order. The ride scene
// builds every course's hurdles and waypoint path from it; the level controller picks one by LevelNo.
//
// File format:
//   { "chapterRoom": [1, 0.9, 0.8],          optional: each chapter's room, 0.7 to 1 (see below)
//     "courses": [ {
//       "name": "Meadow warm-up",            optional, for people reading the file
//       "time": 75,                           seconds allowed, > 0
//       "allowedPenalties": 1,                >= 0
//       "hurdles": [ {                        at least one, in riding order
//           "position": [x, y, z],            ground point at the middle of the lane
//           "heading": 90,                    riding direction in degrees about y (0 = +z, 90 = +x)
//           "bars": [0.3, 0.55, 0.8, 1.05, 1.3],  five bar heights, rising, 0.15 apart, top <= 1.3
//           "width": 3.0 } ],                 lane width between the wing stands, 1.5 to 8
//       "waypoints": [                        at least one, in path order
//           { "position": [x, y, z], "stopingDistance": 2.5 },   coordinates within +-1000, distance up to 50
//           { "hurdle": 2, "offset": 8 } ]     a point on hurdle 2's line, 8 past it (negative: before)
//   } ] }
//
// Every hurdle must lie near the path the horse rides: the first hurdle (the horse starts on its
// line), then the waypoints in order. Near is within half the lane of the path, plus the stopping
// distance of the waypoints at the ends of that stretch, since the runner turns for the next one as
// soon as it comes that close. A hurdle off the path could never be judged.
//
// A faulty file stops the game before any scene is built (the executable names the file and the
// field and exits non-zero). A level past the last course is refused on the command line; should
// the ride scene still be asked for one, it logs an error and rides the last course as the level
// selected, so that a win stores the progress of the course ridden.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

struct HurdleSpec {
    static constexpr int kBars = 5;
    static constexpr float kMaxBarHeight = 1.3f;
    // Bars are 0.1 thick: closer ones would touch and knock each other down before any horse came.
    static constexpr float kMinBarGap = 0.15f;

    Vector3 position;
    float heading = 0;
    std::vector<float> bars;
    float width = 3;

    // The way a horse rides over it, flat.
    Vector3 RideDirection() const;
    // The rotation of the hurdle object: its right axis points back along the approach.
    Quaternion Rotation() const;
};

struct WaypointSpec {
    Vector3 position;
    float stopingDistance = 1.0f;
};

struct CourseSpec {
    std::string name;
    int time = 120;
    int allowedPenalties = 1;
    std::vector<HurdleSpec> hurdles;
    std::vector<WaypointSpec> waypoints;
};

class CourseData {
public:
    static constexpr const char* kFileName = "courses.json";
    // Level selection offers ten levels a chapter; more courses could never be ridden.
    static constexpr int kMaxCourses = 10;
    // Far beyond any course that can be ridden in its time; a list past them is a fault in the file.
    static constexpr size_t kMaxHurdles = 60;
    static constexpr size_t kMaxWaypoints = 240;
    // The world keeps positions in 32-bit floats, whose spacing grows with the distance from the
    // centre: 0.06 mm at 1 km, 1 m at 10,000 km. Within 1 km every step of the ride (a horse
    // moves about 0.3 m in a physics step, bars stand 0.15 apart) is exact to far below a
    // millimetre; the shipped courses reach 163 m, and rides measured still win at 30 km from
    // the centre and no longer at 100 km. So no coordinate of a point may lie beyond this, in
    // metres, whether written or worked out from a hurdle's line ("offset").
    static constexpr float kMaxCoordinate = 1000.0f;
    // A waypoint wider than this would count as reached from the far side of the ring (the
    // shipped ones are 3 to 9).
    static constexpr float kMaxStoppingDistance = 50.0f;

    std::vector<CourseSpec> courses;
    // How much room each chapter's courses have (chapter 1 first): the ride scene lays a course
    // out from its first hurdle with the distances times this, so that the same courses ride
    // tighter in the later chapters; the hurdles keep their size. Any chapter left out has 1.
    static constexpr float kLeastRoom = 0.7f;
    std::array<float, 3> chapterRoom{1.0f, 1.0f, 1.0f};
    // The room of a chapter (1 to 3; any other has 1).
    float RoomFor(int chapter) const { return chapter >= 1 && chapter <= 3 ? chapterRoom[static_cast<size_t>(chapter - 1)] : 1.0f; }

    // On any fault returns nothing and fills `error` with one line naming the file and the field,
    // e.g. "courses.json: courses[1].waypoints[3].hurdle: 7 is out of range (4 hurdles)".
    static std::optional<CourseData> Load(const std::filesystem::path& path, std::string& error);
    static std::optional<CourseData> Parse(std::string_view text, const std::string& fileName, std::string& error);

    // The course of a 1-based level, or null with a message when the file has no such course.
    const CourseSpec* ForLevel(int levelNo, std::string& error) const;
};
