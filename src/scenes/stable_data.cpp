/*
 * Turns JSON into a StableData, or into nothing when a check fails. Load and Parse differ in where
 * the text comes from; both bind a Reader to the caller's error string and hand the parsed
 * document to Read. Read checks the top level, then the horses, then the riders, and leaves at the
 * first fault, so a caller cannot receive a half-filled stable.
 */
#include "scenes/stable_data.h"

#include "platform/json.h"

namespace {
// Gives 0 to 15, or -1 for any other character, which lets ParseColour refuse the whole string.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes `out` only after all six digits pass, so a refused string leaves it unchanged. In
// "#7a4a24" the red pair 7a is 7 * 16 + 10 = 122, stored as 122 / 255, about 0.478.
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

struct Reader : JsonReader {
    using JsonReader::JsonReader;

    // Treats the listed fields as both the allowed and the required ones. Horses and riders are
    // checked separately in Read because their "about" may be absent.
    bool Entry(const JsonValue& v, const std::string& where, std::initializer_list<const char*> fields) {
        if (!v.isObject()) return Fail(where, "must be an object");
        if (!OnlyFields(v, where, fields)) return false;
        for (const char* k : fields)
            if (!Field(v, where, k, true)) return false;
        return true;
    }

    bool Name(const JsonValue& v, const std::string& where, std::string& out) { return Text(v, where, out); }

    bool Colour(const JsonValue& v, const std::string& where, Color& out) {
        // The type test comes first, so string() is read only from a string value.
        if (!v.isString() || !ParseColour(v.string(), out))
            return Fail(where, "must be a colour written \"#rrggbb\"");
        return true;
    }

    // Refuses an empty list as well as one that is too long. Read relies on this: its check for a
    // free first rider sits inside the loop and would not run for an empty list.
    const JsonValue* List(const JsonValue& doc, const char* name) {
        const JsonValue* list = Field(doc, "top level", name, true);
        if (list && (!list->isArray() || list->size() == 0)) {
            Fail(name, "must be a list of at least one entry");
            return nullptr;
        }
        if (list && !AtMost(*list, name, StableData::kMaxEntries, name)) return nullptr;
        return list;
    }
};

// Declared here because Parse and Load call it before its definition further down.
std::optional<StableData> Read(Reader& r, const std::optional<JsonValue>& parsed);
}  // namespace

std::optional<StableData> StableData::Parse(std::string_view text, const std::string& fileName, std::string& error) {
    Reader r(fileName, error);
    return Read(r, r.ParseText(text));
}

std::optional<StableData> StableData::Load(const std::filesystem::path& path, std::string& error) {
    Reader r(path.string(), error);
    return Read(r, r.ParseFile(path));
}

namespace {
std::optional<StableData> Read(Reader& r, const std::optional<JsonValue>& parsed) {
    if (!parsed) return std::nullopt;
    const JsonValue& doc = *parsed;
    if (!r.Entry(doc, "top level", {"horses", "riders"})) return std::nullopt;
    const JsonValue* horses = r.List(doc, "horses");
    if (!horses) return std::nullopt;
    const JsonValue* riders = r.List(doc, "riders");
    if (!riders) return std::nullopt;

    StableData data;
    for (size_t i = 0; i < horses->size(); ++i) {
        const std::string where = "horses[" + std::to_string(i) + "]";
        const JsonValue& h = (*horses)[i];
        HorseSpec entry;
        if (!h.isObject()) {
            r.Fail(where, "must be an object");
            return std::nullopt;
        }
        // The order matters: || stops at the first failure, so the required fields are known to be
        // present before the results of Find are dereferenced.
        if (!r.OnlyFields(h, where, {"name", "coat", "about"}) || !r.Field(h, where, "name", true) ||
            !r.Field(h, where, "coat", true) || !r.Name(*h.Find("name"), where + ".name", entry.name) ||
            !r.Colour(*h.Find("coat"), where + ".coat", entry.coat))
            return std::nullopt;
        // A missing "about" is no fault and leaves the text empty; one that is present must pass
        // the same check as a name.
        if (const JsonValue* about = h.Find("about"); about && !r.Name(*about, where + ".about", entry.about))
            return std::nullopt;
        data.horses.push_back(std::move(entry));
    }
    for (size_t i = 0; i < riders->size(); ++i) {
        const std::string where = "riders[" + std::to_string(i) + "]";
        const JsonValue& d = (*riders)[i];
        RiderSpec entry;
        if (!d.isObject()) {
            r.Fail(where, "must be an object");
            return std::nullopt;
        }
        if (!r.OnlyFields(d, where, {"name", "jacket", "price", "about"}) || !r.Field(d, where, "name", true) ||
            !r.Field(d, where, "jacket", true) || !r.Field(d, where, "price", true) ||
            !r.Name(*d.Find("name"), where + ".name", entry.name) ||
            !r.Colour(*d.Find("jacket"), where + ".jacket", entry.jacket))
            return std::nullopt;
        if (const JsonValue* about = d.Find("about"); about && !r.Name(*about, where + ".about", entry.about))
            return std::nullopt;
        const JsonValue& price = *d.Find("price");
        // The range is tested before the cast to int below, so the cast cannot lose digits:
        // 100000000 fits in a 32-bit int.
        if (!price.isInteger() || price.integer() < 0 || price.integer() > 100000000) {
            r.Fail(where + ".price", "must be a whole number from 0 to 100000000");
            return std::nullopt;
        }
        entry.price = static_cast<int>(price.integer());
        // A new player owns only riders that cost nothing and has no cash: without a free first
        // rider nobody could ride at all.
        if (i == 0 && entry.price != 0) {
            r.Fail(where + ".price", "must be 0: the first rider is the one every player starts with");
            return std::nullopt;
        }
        data.riders.push_back(std::move(entry));
    }
    return data;
}
}  // namespace
