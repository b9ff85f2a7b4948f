#include "scenes/course_data.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

using nlohmann::json;

Vector3 HurdleSpec::RideDirection() const {
    const float r = heading * Mathf::Deg2Rad;
    return {Mathf::Sin(r), 0, Mathf::Cos(r)};
}

Quaternion HurdleSpec::Rotation() const {
    // Turning the right axis by heading + 90 makes it point against the ride direction.
    return Quaternion::Euler(0, heading + 90.0f, 0);
}

namespace {
// Carries the path of the value being read, so that every message names the exact field.
struct Reader {
    const std::string& file;
    std::string& error;

    bool Fail(const std::string& where, const std::string& what) {
        error = file + ": " + where + ": " + what;
        return false;
    }

    bool OnlyFields(const json& obj, const std::string& where, std::initializer_list<const char*> known) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool ok = false;
            for (const char* k : known) ok = ok || it.key() == k;
            if (!ok) return Fail(where, "unknown field \"" + it.key() + "\"");
        }
        return true;
    }

    const json* Field(const json& obj, const std::string& where, const char* name, bool required) {
        auto it = obj.find(name);
        if (it == obj.end()) {
            if (required) Fail(where, "field \"" + std::string(name) + "\" is missing");
            return nullptr;
        }
        return &*it;
    }

    bool Number(const json& v, const std::string& where, float& out) {
        if (!v.is_number()) return Fail(where, "must be a number");
        const double d = v.get<double>();
        if (!std::isfinite(d)) return Fail(where, "must be a finite number");
        out = static_cast<float>(d);
        return true;
    }

    bool Integer(const json& v, const std::string& where, int& out) {
        if (!v.is_number_integer()) return Fail(where, "must be a whole number");
        const long long n = v.get<long long>();
        if (n < -1000000 || n > 1000000) return Fail(where, "is out of range");
        out = static_cast<int>(n);
        return true;
    }

    bool Point(const json& v, const std::string& where, Vector3& out) {
        if (!v.is_array() || v.size() != 3) return Fail(where, "must be a list of three numbers [x, y, z]");
        float c[3];
        for (size_t i = 0; i < 3; ++i)
            if (!Number(v[i], where + "[" + std::to_string(i) + "]", c[i])) return false;
        out = {c[0], c[1], c[2]};
        return true;
    }

    bool Hurdle(const json& v, const std::string& where, HurdleSpec& h) {
        if (!v.is_object()) return Fail(where, "must be an object");
        if (!OnlyFields(v, where, {"position", "heading", "bars", "width"})) return false;
        const json* f;
        if (!(f = Field(v, where, "position", true)) || !Point(*f, where + ".position", h.position)) return false;
        if (!(f = Field(v, where, "heading", true)) || !Number(*f, where + ".heading", h.heading)) return false;
        if (!(f = Field(v, where, "width", true)) || !Number(*f, where + ".width", h.width)) return false;
        if (h.width < 1.5f || h.width > 8.0f) return Fail(where + ".width", "must lie between 1.5 and 8");
        if (!(f = Field(v, where, "bars", true))) return false;
        const std::string bw = where + ".bars";
        if (!f->is_array() || f->size() != HurdleSpec::kBars)
            return Fail(bw, "must be a list of " + std::to_string(HurdleSpec::kBars) + " bar heights");
        h.bars.clear();
        for (size_t i = 0; i < f->size(); ++i) {
            const std::string at = bw + "[" + std::to_string(i) + "]";
            float b = 0;
            if (!Number((*f)[i], at, b)) return false;
            if (b <= 0.0f) return Fail(at, "must be above the ground");
            if (b > HurdleSpec::kMaxBarHeight) return Fail(at, "is higher than the top height of 1.3");
            if (!h.bars.empty() && b < h.bars.back() + HurdleSpec::kMinBarGap - 1e-4f)
                return Fail(at, "must be at least 0.15 above the bar below it");
            h.bars.push_back(b);
        }
        return true;
    }

    bool Waypoint(const json& v, const std::string& where, const std::vector<HurdleSpec>& hurdles, WaypointSpec& w) {
        if (!v.is_object()) return Fail(where, "must be an object");
        if (!OnlyFields(v, where, {"position", "hurdle", "offset", "stopingDistance"})) return false;
        const json* pos = Field(v, where, "position", false);
        const json* hurdle = Field(v, where, "hurdle", false);
        const json* offset = Field(v, where, "offset", false);
        if ((pos != nullptr) == (hurdle != nullptr))
            return Fail(where, "needs either \"position\" or \"hurdle\" (with \"offset\")");
        if (pos) {
            if (offset) return Fail(where, "\"offset\" goes with \"hurdle\", not with \"position\"");
            if (!Point(*pos, where + ".position", w.position)) return false;
        } else {
            int index = 0;
            if (!Integer(*hurdle, where + ".hurdle", index)) return false;
            if (index < 0 || index >= static_cast<int>(hurdles.size()))
                return Fail(where + ".hurdle", std::to_string(index) + " is out of range (" +
                                                   std::to_string(hurdles.size()) + " hurdles)");
            float along = 0;
            if (offset && !Number(*offset, where + ".offset", along)) return false;
            const HurdleSpec& h = hurdles[static_cast<size_t>(index)];
            w.position = h.position + h.RideDirection() * along;
        }
        w.stopingDistance = 1.0f;
        if (const json* sd = Field(v, where, "stopingDistance", false)) {
            if (!Number(*sd, where + ".stopingDistance", w.stopingDistance)) return false;
            // The runner needs to come strictly within it; 0 or less could never be reached.
            if (w.stopingDistance <= 0.0f) return Fail(where + ".stopingDistance", "must be above 0");
        }
        return true;
    }

    bool Course(const json& v, const std::string& where, CourseSpec& c) {
        if (!v.is_object()) return Fail(where, "must be an object");
        if (!OnlyFields(v, where, {"name", "time", "allowedPenalties", "hurdles", "waypoints"})) return false;
        const json* f;
        if ((f = Field(v, where, "name", false))) {
            if (!f->is_string()) return Fail(where + ".name", "must be a text");
            c.name = f->get<std::string>();
        }
        if (!(f = Field(v, where, "time", true)) || !Integer(*f, where + ".time", c.time)) return false;
        if (c.time < 1) return Fail(where + ".time", "must be at least 1 second");
        if (!(f = Field(v, where, "allowedPenalties", true)) ||
            !Integer(*f, where + ".allowedPenalties", c.allowedPenalties))
            return false;
        if (c.allowedPenalties < 0) return Fail(where + ".allowedPenalties", "must not be negative");

        if (!(f = Field(v, where, "hurdles", true))) return false;
        // The jump guide starts on the first hurdle and has nothing to aim at without one.
        if (!f->is_array() || f->empty()) return Fail(where + ".hurdles", "must be a list of at least one hurdle");
        c.hurdles.resize(f->size());
        for (size_t i = 0; i < f->size(); ++i)
            if (!Hurdle((*f)[i], where + ".hurdles[" + std::to_string(i) + "]", c.hurdles[i])) return false;

        if (!(f = Field(v, where, "waypoints", true))) return false;
        if (!f->is_array() || f->empty())
            return Fail(where + ".waypoints", "must be a list of at least one waypoint");
        c.waypoints.resize(f->size());
        for (size_t i = 0; i < f->size(); ++i)
            if (!Waypoint((*f)[i], where + ".waypoints[" + std::to_string(i) + "]", c.hurdles, c.waypoints[i]))
                return false;
        return true;
    }
};
}  // namespace

std::optional<CourseData> CourseData::Parse(std::string_view text, const std::string& fileName, std::string& error) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        error = fileName + ": not valid JSON (" + e.what() + ")";
        return std::nullopt;
    }
    Reader r{fileName, error};
    if (!doc.is_object()) {
        r.Fail("top level", "must be an object with \"courses\"");
        return std::nullopt;
    }
    if (!r.OnlyFields(doc, "top level", {"courses"})) return std::nullopt;
    const json* list = r.Field(doc, "top level", "courses", true);
    if (!list) return std::nullopt;
    if (!list->is_array() || list->empty()) {
        r.Fail("courses", "must be a list of at least one course");
        return std::nullopt;
    }
    if (list->size() > static_cast<size_t>(kMaxCourses)) {
        r.Fail("courses", "holds " + std::to_string(list->size()) + " courses; a chapter has at most " +
                              std::to_string(kMaxCourses) + " levels");
        return std::nullopt;
    }
    CourseData data;
    data.courses.resize(list->size());
    for (size_t i = 0; i < list->size(); ++i)
        if (!r.Course((*list)[i], "courses[" + std::to_string(i) + "]", data.courses[i])) return std::nullopt;
    return data;
}

std::optional<CourseData> CourseData::Load(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be opened";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path.string(), error);
}

const CourseSpec* CourseData::ForLevel(int levelNo, std::string& error) const {
    if (levelNo < 1 || levelNo > static_cast<int>(courses.size())) {
        error = std::string(kFileName) + ": there is no course for level " + std::to_string(levelNo) + " (it holds " +
                std::to_string(courses.size()) + (courses.size() == 1 ? " course)" : " courses)");
        return nullptr;
    }
    return &courses[static_cast<size_t>(levelNo - 1)];
}
