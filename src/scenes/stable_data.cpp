#include "scenes/stable_data.h"

#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

using nlohmann::json;

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseColour(const std::string& s, Color& out) {
    if (s.size() != 7 || s[0] != '#') return false;
    float c[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = HexDigit(s[static_cast<size_t>(1 + 2 * i)]);
        const int lo = HexDigit(s[static_cast<size_t>(2 + 2 * i)]);
        if (hi < 0 || lo < 0) return false;
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color(c[0], c[1], c[2], 1);
    return true;
}

struct Reader {
    const std::string& file;
    std::string& error;

    bool Fail(const std::string& where, const std::string& what) {
        error = file + ": " + where + ": " + what;
        return false;
    }

    bool Entry(const json& v, const std::string& where, std::initializer_list<const char*> fields) {
        if (!v.is_object()) return Fail(where, "must be an object");
        for (auto it = v.begin(); it != v.end(); ++it) {
            bool ok = false;
            for (const char* k : fields) ok = ok || it.key() == k;
            if (!ok) return Fail(where, "unknown field \"" + it.key() + "\"");
        }
        for (const char* k : fields)
            if (!v.contains(k)) return Fail(where, "field \"" + std::string(k) + "\" is missing");
        return true;
    }

    bool Name(const json& v, const std::string& where, std::string& out) {
        if (!v.is_string() || v.get_ref<const std::string&>().empty()) return Fail(where, "must be a non-empty text");
        out = v.get<std::string>();
        return true;
    }

    bool Colour(const json& v, const std::string& where, Color& out) {
        if (!v.is_string() || !ParseColour(v.get<std::string>(), out))
            return Fail(where, "must be a colour written \"#rrggbb\"");
        return true;
    }

    const json* List(const json& doc, const char* name) {
        auto it = doc.find(name);
        if (it == doc.end()) {
            Fail("top level", "field \"" + std::string(name) + "\" is missing");
            return nullptr;
        }
        if (!it->is_array() || it->empty()) {
            Fail(name, "must be a list of at least one entry");
            return nullptr;
        }
        return &*it;
    }
};
}  // namespace

std::optional<StableData> StableData::Parse(std::string_view text, const std::string& fileName, std::string& error) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        error = fileName + ": not valid JSON (" + e.what() + ")";
        return std::nullopt;
    }
    Reader r{fileName, error};
    if (!r.Entry(doc, "top level", {"horses", "riders"})) return std::nullopt;
    const json* horses = r.List(doc, "horses");
    if (!horses) return std::nullopt;
    const json* riders = r.List(doc, "riders");
    if (!riders) return std::nullopt;

    StableData data;
    for (size_t i = 0; i < horses->size(); ++i) {
        const std::string where = "horses[" + std::to_string(i) + "]";
        const json& h = (*horses)[i];
        HorseSpec spec;
        if (!r.Entry(h, where, {"name", "coat"}) || !r.Name(h["name"], where + ".name", spec.name) ||
            !r.Colour(h["coat"], where + ".coat", spec.coat))
            return std::nullopt;
        data.horses.push_back(std::move(spec));
    }
    for (size_t i = 0; i < riders->size(); ++i) {
        const std::string where = "riders[" + std::to_string(i) + "]";
        const json& d = (*riders)[i];
        RiderSpec spec;
        if (!r.Entry(d, where, {"name", "jacket", "price"}) || !r.Name(d["name"], where + ".name", spec.name) ||
            !r.Colour(d["jacket"], where + ".jacket", spec.jacket))
            return std::nullopt;
        const json& price = d["price"];
        if (!price.is_number_integer() || price.get<long long>() < 0 || price.get<long long>() > 100000000) {
            r.Fail(where + ".price", "must be a whole number from 0 to 100000000");
            return std::nullopt;
        }
        spec.price = static_cast<int>(price.get<long long>());
        // A new player owns only riders that cost nothing and has no cash: without a free first
        // rider nobody could ride at all.
        if (i == 0 && spec.price != 0) {
            r.Fail(where + ".price", "must be 0: the first rider is the one every player starts with");
            return std::nullopt;
        }
        data.riders.push_back(std::move(spec));
    }
    return data;
}

std::optional<StableData> StableData::Load(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be opened";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path.string(), error);
}
