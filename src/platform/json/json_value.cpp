#include "platform/json.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {
// ordered_json keeps object members in file order, so lists of fields read as written.
using Doc = nlohmann::ordered_json;

JsonValue Convert(const Doc& j) {
    using T = Doc::value_t;
    switch (j.type()) {
        case T::null:
        case T::discarded:
            return JsonValue::Null();
        case T::boolean:
            return JsonValue::Bool(j.get<bool>());
        case T::number_integer:
            return JsonValue::Integer(j.get<int64_t>());
        case T::number_unsigned: {
            const uint64_t u = j.get<uint64_t>();
            return u <= static_cast<uint64_t>(INT64_MAX) ? JsonValue::Integer(static_cast<int64_t>(u))
                                                         : JsonValue::Number(static_cast<double>(u));
        }
        case T::number_float:
            return JsonValue::Number(j.get<double>());
        case T::string:
            return JsonValue::String(j.get<std::string>());
        case T::array: {
            std::vector<JsonValue> elements;
            elements.reserve(j.size());
            for (const auto& e : j) elements.push_back(Convert(e));
            return JsonValue::Array(std::move(elements));
        }
        case T::object: {
            std::vector<JsonValue::Member> members;
            members.reserve(j.size());
            for (auto it = j.begin(); it != j.end(); ++it) members.emplace_back(it.key(), Convert(it.value()));
            return JsonValue::Object(std::move(members));
        }
        case T::binary:
            break;
    }
    return JsonValue::Null();
}

// "line L, column C" of a byte offset, for messages a person can act on.
std::string Where(std::string_view text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}
}  // namespace

std::optional<JsonValue> JsonValue::Parse(std::string_view text, std::string& error) {
    try {
        return Convert(Doc::parse(text.begin(), text.end()));
    } catch (const Doc::parse_error& e) {
        const size_t at = e.byte > 0 ? e.byte - 1 : 0;
        std::string what = e.what();
        // nlohmann's text starts "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
        if (auto colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
        error = Where(text, at) + ": " + what;
        return std::nullopt;
    }
}

std::optional<JsonValue> JsonValue::ParseFile(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot be read";
        return std::nullopt;
    }
    return Parse(text.str(), error);
}

const JsonValue* JsonValue::Find(std::string_view key) const {
    for (const Member& m : members_)
        if (m.first == key) return &m.second;
    return nullptr;
}

const char* JsonValue::KindName(Kind kind) {
    switch (kind) {
        case Kind::Null: return "null";
        case Kind::Bool: return "a true/false value";
        case Kind::Number: return "a number";
        case Kind::String: return "a text";
        case Kind::Array: return "a list";
        case Kind::Object: return "an object";
    }
    return "?";
}

JsonValue JsonValue::Bool(bool b) {
    JsonValue v;
    v.kind_ = Kind::Bool;
    v.bool_ = b;
    return v;
}
JsonValue JsonValue::Number(double d) {
    JsonValue v;
    v.kind_ = Kind::Number;
    v.number_ = d;
    return v;
}
JsonValue JsonValue::Integer(int64_t i) {
    JsonValue v;
    v.kind_ = Kind::Number;
    v.integral_ = true;
    v.integer_ = i;
    v.number_ = static_cast<double>(i);
    return v;
}
JsonValue JsonValue::String(std::string s) {
    JsonValue v;
    v.kind_ = Kind::String;
    v.string_ = std::move(s);
    return v;
}
JsonValue JsonValue::Array(std::vector<JsonValue> elements) {
    JsonValue v;
    v.kind_ = Kind::Array;
    v.elements_ = std::move(elements);
    return v;
}
JsonValue JsonValue::Object(std::vector<Member> members) {
    JsonValue v;
    v.kind_ = Kind::Object;
    v.members_ = std::move(members);
    return v;
}

std::optional<JsonValue> JsonReader::ParseText(std::string_view text) {
    std::string why;
    auto doc = JsonValue::Parse(text, why);
    if (!doc) error_ = file_ + ": not valid JSON (" + why + ")";
    return doc;
}

std::optional<JsonValue> JsonReader::ParseFile(const std::filesystem::path& path) {
    std::string why;
    auto doc = JsonValue::ParseFile(path, why);
    if (!doc) error_ = file_ + (why.rfind("cannot", 0) == 0 ? ": " + why : ": not valid JSON (" + why + ")");
    return doc;
}

bool JsonReader::Fail(const std::string& where, const std::string& what) {
    error_ = file_ + ": " + where + ": " + what;
    return false;
}

bool JsonReader::OnlyFields(const JsonValue& obj, const std::string& where, std::initializer_list<const char*> known) {
    for (const auto& [key, value] : obj.members()) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) return Fail(where, "unknown field \"" + key + "\"");
    }
    return true;
}

const JsonValue* JsonReader::Field(const JsonValue& obj, const std::string& where, const char* name, bool required) {
    const JsonValue* v = obj.Find(name);
    if (!v && required) Fail(where, "field \"" + std::string(name) + "\" is missing");
    return v;
}

bool JsonReader::Number(const JsonValue& v, const std::string& where, float& out) {
    if (!v.isNumber()) return Fail(where, "must be a number");
    const double d = v.number();
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return Fail(where, "must be a finite number");
    out = static_cast<float>(d);
    return true;
}

bool JsonReader::Integer(const JsonValue& v, const std::string& where, int& out, long long lo, long long hi) {
    if (!v.isInteger()) return Fail(where, "must be a whole number");
    if (v.integer() < lo || v.integer() > hi) return Fail(where, "is out of range");
    out = static_cast<int>(v.integer());
    return true;
}

bool JsonReader::Text(const JsonValue& v, const std::string& where, std::string& out, bool allowEmpty) {
    if (!v.isString() || (!allowEmpty && v.string().empty()))
        return Fail(where, allowEmpty ? "must be a text" : "must be a non-empty text");
    out = v.string();
    return true;
}
