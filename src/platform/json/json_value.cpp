#include "platform/json.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {
// ordered_json keeps object members in file order, so lists of fields read as written.
using Doc = nlohmann::ordered_json;

// Builds JsonValues straight from the parser's events. nlohmann's event parser keeps its own state
// on the heap, so with the depth capped here neither it nor the values built reach deep recursion,
// and a value the parser refuses (a number too large for a double) is reported at its place.
class Builder {
public:
    explicit Builder(size_t maxDepth) : maxDepth_(maxDepth) {}

    bool null() { return Add(JsonValue::Null()); }
    bool boolean(bool b) { return Add(JsonValue::Bool(b)); }
    bool number_integer(Doc::number_integer_t i) { return Add(JsonValue::Integer(i)); }
    bool number_unsigned(Doc::number_unsigned_t u) {
        return Add(u <= static_cast<uint64_t>(INT64_MAX) ? JsonValue::Integer(static_cast<int64_t>(u))
                                                         : JsonValue::Number(static_cast<double>(u)));
    }
    bool number_float(Doc::number_float_t d, const Doc::string_t&) { return Add(JsonValue::Number(d)); }
    bool string(Doc::string_t& s) { return Add(JsonValue::String(std::move(s))); }
    bool binary(Doc::binary_t&) { return Add(JsonValue::Null()); }  // JSON text has none
    bool start_object(std::size_t) { return Open(false); }
    bool key(Doc::string_t& k) {
        open_.back().key = std::move(k);
        return true;
    }
    bool end_object() { return Close(JsonValue::Object(std::move(open_.back().members))); }
    bool start_array(std::size_t) { return Open(true); }
    bool end_array() { return Close(JsonValue::Array(std::move(open_.back().elements))); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        position_ = position;
        std::string what = e.what();
        // nlohmann's text starts "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
        if (auto colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
        if (e.id == 406) {  // out_of_range: a number too large for a double
            field_ = Path();
            what_ = "the number is too large (" + what + ")";
        } else {
            what_ = what;
        }
        return false;
    }

    std::optional<JsonValue> result;
    // Set once parsing stopped at a fault.
    size_t position_ = 0;
    std::string what_;
    std::string field_;  // the value's place, when the fault is one value's

private:
    struct Container {
        bool array;
        std::vector<JsonValue> elements;
        std::vector<JsonValue::Member> members;
        std::string key;
    };

    // The place of the value being read: "top level", "courses[2].time".
    std::string Path() const {
        std::string p;
        for (const Container& c : open_) {
            if (c.array) {
                p += '[';
                p += std::to_string(c.elements.size());
                p += ']';
            } else {
                if (!p.empty()) p += '.';
                p += c.key;
            }
        }
        return p.empty() ? "top level" : p;
    }

    bool Open(bool array) {
        if (open_.size() >= maxDepth_) {
            field_ = Path();
            what_ = "nested deeper than " + std::to_string(maxDepth_) + " levels of lists and objects";
            depthExceeded_ = true;
            return false;
        }
        open_.push_back(Container{array, {}, {}, {}});
        return true;
    }
    bool Close(JsonValue v) {
        open_.pop_back();
        return Add(std::move(v));
    }
    bool Add(JsonValue v) {
        if (open_.empty()) {
            result = std::move(v);
        } else if (open_.back().array) {
            open_.back().elements.push_back(std::move(v));
        } else {
            open_.back().members.emplace_back(std::move(open_.back().key), std::move(v));
        }
        return true;
    }

    size_t maxDepth_;
    std::vector<Container> open_;

public:
    bool depthExceeded_ = false;
};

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

std::optional<JsonValue> JsonValue::Parse(std::string_view text, std::string& error, std::string* field) {
    Builder builder(kMaxDepth);
    bool ok = false;
    try {
        ok = Doc::sax_parse(text.begin(), text.end(), &builder);
    } catch (const Doc::exception& e) {  // the parser reports through parse_error; this is a guard
        builder.what_ = e.what();
    }
    if (ok && builder.result) return std::move(builder.result);
    if (builder.depthExceeded_) {
        // The parser stopped at the opening bracket; count from there.
        builder.position_ = 0;
    }
    const std::string where = builder.position_ > 0 ? Where(text, builder.position_ - 1) : std::string();
    if (!builder.field_.empty()) {
        if (field) *field = builder.field_;
        error = builder.field_ + ": " + builder.what_;
    } else {
        error = (where.empty() ? std::string() : where + ": ") + (builder.what_.empty() ? "not valid JSON" : builder.what_);
    }
    return std::nullopt;
}

namespace {
// What a path names when it is not a regular file, in a player's words.
const char* NotAFile(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a named pipe, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    return "is not a regular file";
}
}  // namespace

std::optional<JsonValue> JsonValue::ParseFile(const std::filesystem::path& path, std::string& error, std::string* field) {
    // A data file is a regular file. Anything else could block the game for ever (a named pipe
    // waits for a writer when opened, a device never ends), so it is refused before it is read.
    // The open does not block, and the kind is checked again on what was opened.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = NotAFile(st.st_mode);
        return std::nullopt;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot be opened";
        return std::nullopt;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = NotAFile(st.st_mode);
        ::close(fd);
        return std::nullopt;
    }
    // Read at most one byte past the limit: the size from the file system can be out of date,
    // the count of bytes read cannot.
    std::string text;
    char chunk[65536];
    bool failed = false;
    while (text.size() <= kMaxFileBytes) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    if (failed) {
        error = "cannot be read";
        return std::nullopt;
    }
    if (text.size() > kMaxFileBytes) {
        error = "is larger than " + std::to_string(kMaxFileBytes / 1024) + " KiB; no data file of the game is";
        return std::nullopt;
    }
    return Parse(text, error, field);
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
    std::string why, field;
    auto doc = JsonValue::Parse(text, why, &field);
    if (!doc) error_ = file_ + (field.empty() ? ": not valid JSON (" + why + ")" : ": " + why);
    return doc;
}

std::optional<JsonValue> JsonReader::ParseFile(const std::filesystem::path& path) {
    std::string why, field;
    auto doc = JsonValue::ParseFile(path, why, &field);
    if (!doc) {
        const bool ownWords = !field.empty() || why.rfind("cannot", 0) == 0 || why.rfind("is ", 0) == 0;
        error_ = file_ + (ownWords ? ": " + why : ": not valid JSON (" + why + ")");
    }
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

bool JsonReader::AtMost(const JsonValue& list, const std::string& where, size_t max, const char* what) {
    if (list.size() > max)
        return Fail(where, "holds " + std::to_string(list.size()) + " " + what + "; at most " + std::to_string(max) +
                               " are allowed");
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

std::string JsonValue::Quote(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}
