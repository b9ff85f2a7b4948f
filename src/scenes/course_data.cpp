/*
 * Turns the JSON text of the courses into a checked CourseData, or into one error line at the
 * first fault met. Parse and Load differ in where the text comes from; both hand the parsed value
 * to Read, which checks the top level and calls Course for each entry, and that in turn calls
 * Hurdle and Waypoint. Each step returns false on a fault and its caller stops there, so a
 * half-filled course is never handed out. Hurdles are read before waypoints, because a waypoint
 * may be given by a hurdle's index. ForLevel then looks courses up by level number.
 */
#include "scenes/course_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/json.h"

// The vector has length 1 and no height, so a multiple of it is a flat distance along the riding
// line, which Waypoint relies on for `offset`.
Vector3 HurdleSpec::RideDirection() const {
    const float r = heading * Mathf::Deg2Rad;
    return {Mathf::Sin(r), 0, Mathf::Cos(r)};
}

Quaternion HurdleSpec::Rotation() const {
    // Turning the right axis by heading + 90 makes it point against the ride direction.
    return Quaternion::Euler(0, heading + 90.0f, 0);
}

namespace {
// Course-shaped reads on top of the generic field reader.
struct Reader : JsonReader {
    using JsonReader::JsonReader;

    bool Point(const JsonValue& v, const std::string& where, Vector3& out) {
        if (!v.isArray() || v.size() != 3) return Fail(where, "must be a list of three numbers [x, y, z]");
        float c[3];
        for (size_t i = 0; i < 3; ++i)
            if (!Number(v[i], where + "[" + std::to_string(i) + "]", c[i])) return false;
        out = {c[0], c[1], c[2]};
        return InTheWorld(out, where, true);
    }

    // Every coordinate of `p` within kMaxCoordinate of the centre. A point written in the file is
    // named by its coordinate ("position[0]"); one worked out from another field by that field.
    bool InTheWorld(const Vector3& p, const std::string& where, bool written) {
        const float c[3] = {p.x, p.y, p.z};
        for (size_t i = 0; i < 3; ++i) {
            // Compared this way round, a NaN fails the test as well and is reported instead of
            // slipping through.
            if (std::fabs(c[i]) <= CourseData::kMaxCoordinate) continue;
            char value[32];
            std::snprintf(value, sizeof value, "%g", static_cast<double>(c[i]));
            const std::string beyond = " lies beyond 1000 from the centre of the world; positions must lie within -1000 and 1000";
            if (written) return Fail(where + "[" + std::to_string(i) + "]", value + beyond);
            return Fail(where, std::string("puts the waypoint's ") + "xyz"[i] + " at " + value + ", which" + beyond);
        }
        return true;
    }

    bool Hurdle(const JsonValue& v, const std::string& where, HurdleSpec& h) {
        if (!v.isObject()) return Fail(where, "must be an object");
        if (!OnlyFields(v, where, {"position", "heading", "bars", "width"})) return false;
        const JsonValue* f;
        // The chain stops at the first failure: a missing field leaves `f` null, and the `||`
        // keeps it from being dereferenced. The fields below are read in the same way.
        if (!(f = Field(v, where, "position", true)) || !Point(*f, where + ".position", h.position)) return false;
        if (!(f = Field(v, where, "heading", true)) || !Number(*f, where + ".heading", h.heading)) return false;
        if (!(f = Field(v, where, "width", true)) || !Number(*f, where + ".width", h.width)) return false;
        if (h.width < 1.5f || h.width > 8.0f) return Fail(where + ".width", "must lie between 1.5 and 8");
        if (!(f = Field(v, where, "bars", true))) return false;
        const std::string bw = where + ".bars";
        if (!f->isArray() || f->size() != HurdleSpec::kBars)
            return Fail(bw, "must be a list of " + std::to_string(HurdleSpec::kBars) + " bar heights");
        h.bars.clear();
        for (size_t i = 0; i < f->size(); ++i) {
            const std::string at = bw + "[" + std::to_string(i) + "]";
            float b = 0;
            if (!Number((*f)[i], at, b)) return false;
            if (b <= 0.0f) return Fail(at, "must be above the ground");
            if (b > HurdleSpec::kMaxBarHeight) return Fail(at, "is higher than the top height of 1.3");
            // The small slack absorbs float rounding, since 0.15 has no exact binary form: above a
            // bar at 0.3, one at 0.45 passes, while 0.44 falls short of 0.4499 and is refused.
            // With the top limit of 1.3, this leaves the lowest of five bars at about 0.7 at the
            // highest.
            if (!h.bars.empty() && b < h.bars.back() + HurdleSpec::kMinBarGap - 1e-4f)
                return Fail(at, "must be at least 0.15 above the bar below it");
            h.bars.push_back(b);
        }
        return true;
    }

    // Takes the hurdles already read, since a waypoint may be a point on the line of one of them.
    // Either way `w.position` ends up as plain coordinates, and the index and offset are not kept.
    bool Waypoint(const JsonValue& v, const std::string& where, const std::vector<HurdleSpec>& hurdles, WaypointSpec& w) {
        if (!v.isObject()) return Fail(where, "must be an object");
        if (!OnlyFields(v, where, {"position", "hurdle", "offset", "stopingDistance"})) return false;
        const JsonValue* pos = Field(v, where, "position", false);
        const JsonValue* hurdle = Field(v, where, "hurdle", false);
        const JsonValue* offset = Field(v, where, "offset", false);
        if ((pos != nullptr) == (hurdle != nullptr))
            return Fail(where, "needs either \"position\" or \"hurdle\" (with \"offset\")");
        if (pos) {
            if (offset) return Fail(where, "\"offset\" goes with \"hurdle\", not with \"position\"");
            if (!Point(*pos, where + ".position", w.position)) return false;
        } else {
            int index = 0;
            if (!Integer(*hurdle, where + ".hurdle", index)) return false;
            // Tested as a signed number before the cast below, which would turn -1 into a huge
            // index.
            if (index < 0 || index >= static_cast<int>(hurdles.size()))
                return Fail(where + ".hurdle", std::to_string(index) + " is out of range (" +
                                                   std::to_string(hurdles.size()) + " hurdles)");
            // Without an offset the waypoint stands on the hurdle's own position.
            float along = 0;
            if (offset && !Number(*offset, where + ".offset", along)) return false;
            const HurdleSpec& h = hurdles[static_cast<size_t>(index)];
            // A hurdle at (10, 0, 5) with heading 90 and offset 8 gives (18, 0, 5).
            w.position = h.position + h.RideDirection() * along;
            // The hurdle's position has passed this test, but the offset can carry the point out
            // again: x 995 with heading 90 and offset 8 gives 1003. The message names the offset,
            // or the hurdle when none was written.
            if (!InTheWorld(w.position, where + (offset ? ".offset" : ".hurdle"), false)) return false;
        }
        w.stopingDistance = 1.0f;
        if (const JsonValue* sd = Field(v, where, "stopingDistance", false)) {
            if (!Number(*sd, where + ".stopingDistance", w.stopingDistance)) return false;
            // The runner needs to come strictly within it; 0 or less could never be reached.
            if (w.stopingDistance <= 0.0f) return Fail(where + ".stopingDistance", "must be above 0");
            if (w.stopingDistance > CourseData::kMaxStoppingDistance)
                return Fail(where + ".stopingDistance", "must be at most 50");
        }
        return true;
    }

    bool Course(const JsonValue& v, const std::string& where, CourseSpec& c) {
        if (!v.isObject()) return Fail(where, "must be an object");
        if (!OnlyFields(v, where, {"name", "time", "allowedPenalties", "hurdles", "waypoints"})) return false;
        const JsonValue* f;
        if ((f = Field(v, where, "name", false))) {
            if (!Text(*f, where + ".name", c.name, true)) return false;
        }
        if (!(f = Field(v, where, "time", true)) || !Integer(*f, where + ".time", c.time)) return false;
        if (c.time < 1) return Fail(where + ".time", "must be at least 1 second");
        if (!(f = Field(v, where, "allowedPenalties", true)) ||
            !Integer(*f, where + ".allowedPenalties", c.allowedPenalties))
            return false;
        if (c.allowedPenalties < 0) return Fail(where + ".allowedPenalties", "must not be negative");

        if (!(f = Field(v, where, "hurdles", true))) return false;
        // The jump guide starts on the first hurdle and has nothing to aim at without one.
        if (!f->isArray() || f->size() == 0) return Fail(where + ".hurdles", "must be a list of at least one hurdle");
        // Counted before the resize, so an overlong list is refused before room is made for it.
        if (!AtMost(*f, where + ".hurdles", CourseData::kMaxHurdles, "hurdles")) return false;
        c.hurdles.resize(f->size());
        for (size_t i = 0; i < f->size(); ++i)
            if (!Hurdle((*f)[i], where + ".hurdles[" + std::to_string(i) + "]", c.hurdles[i])) return false;

        if (!(f = Field(v, where, "waypoints", true))) return false;
        if (!f->isArray() || f->size() == 0)
            return Fail(where + ".waypoints", "must be a list of at least one waypoint");
        if (!AtMost(*f, where + ".waypoints", CourseData::kMaxWaypoints, "waypoints")) return false;
        c.waypoints.resize(f->size());
        for (size_t i = 0; i < f->size(); ++i)
            if (!Waypoint((*f)[i], where + ".waypoints[" + std::to_string(i) + "]", c.hurdles, c.waypoints[i]))
                return false;
        return OnThePath(c, where);
    }

    // Checks each hurdle against the stretches in turn until one is close enough. Both lists must
    // hold at least one entry, as front() is called on them; Course has made sure of that.
    bool OnThePath(const CourseSpec& c, const std::string& where) {
        for (size_t i = 0; i < c.hurdles.size(); ++i) {
            const HurdleSpec& h = c.hurdles[i];
            // The first stretch runs from the first hurdle to the first waypoint. The first hurdle
            // is its start, so its distance is 0 and it passes.
            float nearest = DistanceFlat(h.position, c.hurdles.front().position, c.waypoints.front().position);
            bool near = nearest <= h.width / 2 + c.waypoints.front().stopingDistance;
            for (size_t j = 0; !near && j + 1 < c.waypoints.size(); ++j) {
                const float d = DistanceFlat(h.position, c.waypoints[j].position, c.waypoints[j + 1].position);
                nearest = std::min(nearest, d);
                // The wider of the two ends counts: with a width of 3 and stopping distances 1 and
                // 2.5, a hurdle may lie up to 1.5 + 2.5 = 4 from the stretch.
                near = d <= h.width / 2 + std::max(c.waypoints[j].stopingDistance, c.waypoints[j + 1].stopingDistance);
            }
            if (!near) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.1f", nearest);
                return Fail(where + ".hurdles[" + std::to_string(i) + "]",
                            std::string("lies ") + buf + " from the waypoint path, too far for the horse to ride through it");
            }
        }
        return true;
    }

    // Distance of `p` from the stretch a-b, seen from above.
    static float DistanceFlat(const Vector3& p, const Vector3& a, const Vector3& b) {
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float len2 = dx * dx + dz * dz;
        // Two equal points make a stretch of length 0; t = 0 then measures to that point instead
        // of dividing by zero.
        float t = len2 > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2 : 0.0f;
        // Keeps the nearest point between the ends: from (0, 0) to (10, 0), the point (13, 4)
        // gives t = 1.3, cut to 1, and a distance of 5.
        t = std::clamp(t, 0.0f, 1.0f);
        const float ex = a.x + t * dx - p.x, ez = a.z + t * dz - p.z;
        return std::sqrt(ex * ex + ez * ez);
    }
};

std::optional<CourseData> Read(Reader& r, const std::optional<JsonValue>& parsed);
}  // namespace

std::optional<CourseData> CourseData::Parse(std::string_view text, const std::string& fileName, std::string& error) {
    Reader r(fileName, error);
    return Read(r, r.ParseText(text));
}

std::optional<CourseData> CourseData::Load(const std::filesystem::path& path, std::string& error) {
    Reader r(path.string(), error);
    return Read(r, r.ParseFile(path));
}

namespace {
std::optional<CourseData> Read(Reader& r, const std::optional<JsonValue>& parsed) {
    if (!parsed) return std::nullopt;
    const JsonValue& doc = *parsed;
    if (!doc.isObject()) {
        r.Fail("top level", "must be an object with \"courses\"");
        return std::nullopt;
    }
    if (!r.OnlyFields(doc, "top level", {"courses", "chapterRoom"})) return std::nullopt;
    const JsonValue* list = r.Field(doc, "top level", "courses", true);
    if (!list) return std::nullopt;
    if (!list->isArray() || list->size() == 0) {
        r.Fail("courses", "must be a list of at least one course");
        return std::nullopt;
    }
    if (list->size() > static_cast<size_t>(CourseData::kMaxCourses)) {
        r.Fail("courses", "holds " + std::to_string(list->size()) + " courses; a chapter has at most " +
                              std::to_string(CourseData::kMaxCourses) + " levels");
        return std::nullopt;
    }
    // Filled locally and returned only at the end, so a later fault discards everything read so
    // far.
    CourseData data;
    // Without this field all three rooms keep their default of 1; if it is there, it must give all
    // three.
    if (const JsonValue* room = r.Field(doc, "top level", "chapterRoom", false)) {
        if (!room->isArray() || room->size() != data.chapterRoom.size()) {
            r.Fail("chapterRoom", "must be a list of " + std::to_string(data.chapterRoom.size()) + " numbers, one a chapter");
            return std::nullopt;
        }
        for (size_t i = 0; i < data.chapterRoom.size(); ++i) {
            const std::string at = "chapterRoom[" + std::to_string(i) + "]";
            if (!r.Number((*room)[i], at, data.chapterRoom[i])) return std::nullopt;
            if (data.chapterRoom[i] < CourseData::kLeastRoom || data.chapterRoom[i] > 1.0f) {
                r.Fail(at, "must lie between 0.7 and 1");
                return std::nullopt;
            }
        }
    }
    data.courses.resize(list->size());
    for (size_t i = 0; i < list->size(); ++i)
        if (!r.Course((*list)[i], "courses[" + std::to_string(i) + "]", data.courses[i])) return std::nullopt;
    return data;
}
}  // namespace

// The pointer leads into `courses`, so it holds only as long as this object lives and its list is
// not changed. Level 1 is courses[0]; `error` is left alone on success.
const CourseSpec* CourseData::ForLevel(int levelNo, std::string& error) const {
    if (levelNo < 1 || levelNo > static_cast<int>(courses.size())) {
        error = std::string(kFileName) + ": there is no course for level " + std::to_string(levelNo) + " (it holds " +
                std::to_string(courses.size()) + (courses.size() == 1 ? " course)" : " courses)");
        return nullptr;
    }
    return &courses[static_cast<size_t>(levelNo - 1)];
}
