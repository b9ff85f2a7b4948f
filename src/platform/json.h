#pragma once
// Parsed JSON as plain values. The game's data files (courses, stable, configuration) are read
// through this, so no game code needs a parser of its own.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };
    using Member = std::pair<std::string, JsonValue>;

    // Limits no data file of the game comes near; past them the text is refused before it can
    // take the memory or the stack of the process.
    static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
    static constexpr int kMaxDepth = 32;

    // On a fault returns nothing and says where in `error`. A syntax error reads
    // "line 3, column 7: ..."; a fault of one value (a number too large for a double, nesting
    // deeper than kMaxDepth) names the value's place in `field` too, e.g. "courses[0].time".
    static std::optional<JsonValue> Parse(std::string_view text, std::string& error, std::string* field = nullptr);
    // As Parse; a file that cannot be read is "cannot be opened", a folder is "is a folder, not a
    // file", anything else that is not a regular file (a named pipe, a device, a socket) is refused
    // unopened ("is a named pipe, not a regular file"), and one larger than kMaxFileBytes unread.
    static std::optional<JsonValue> ParseFile(const std::filesystem::path& path, std::string& error,
                                              std::string* field = nullptr);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isBool() const { return kind_ == Kind::Bool; }
    bool isNumber() const { return kind_ == Kind::Number; }
    // A number with no fraction that fits a 64-bit integer (written without a fraction or exponent).
    bool isInteger() const { return kind_ == Kind::Number && integral_; }
    bool isString() const { return kind_ == Kind::String; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }

    bool boolean() const { return bool_; }
    double number() const { return number_; }
    int64_t integer() const { return integer_; }
    const std::string& string() const { return string_; }
    // Array elements, or object members in file order.
    const std::vector<JsonValue>& elements() const { return elements_; }
    const std::vector<Member>& members() const { return members_; }
    size_t size() const { return kind_ == Kind::Object ? members_.size() : elements_.size(); }
    const JsonValue& operator[](size_t i) const { return elements_[i]; }
    // The member with that key, or null when there is none (or this is not an object).
    const JsonValue* Find(std::string_view key) const;

    static const char* KindName(Kind kind);

    // Building (used by the parser backend).
    static JsonValue Null() { return JsonValue(); }
    static JsonValue Bool(bool b);
    static JsonValue Number(double d);
    static JsonValue Integer(int64_t i);
    static JsonValue String(std::string s);
    static JsonValue Array(std::vector<JsonValue> elements);
    static JsonValue Object(std::vector<Member> members);

    // text as a JSON string literal, quotes included (for writing small documents by hand).
    static std::string Quote(std::string_view text);

private:
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    bool integral_ = false;
    double number_ = 0;
    int64_t integer_ = 0;
    std::string string_;
    std::vector<JsonValue> elements_;
    std::vector<Member> members_;
};

// Reads the fields of a parsed data file and, at the first fault, writes one line that names the
// file and the exact field: "courses.json: courses[2].time: must be a whole number".
class JsonReader {
public:
    JsonReader(std::string file, std::string& error) : file_(std::move(file)), error_(error) {}

    // Parses the file's text; a syntax error becomes "FILE: not valid JSON (line L, column C: ...)",
    // a value past the parser's limits "FILE: FIELD: ..." like any other faulty field.
    std::optional<JsonValue> ParseText(std::string_view text);
    std::optional<JsonValue> ParseFile(const std::filesystem::path& path);

    bool Fail(const std::string& where, const std::string& what);
    // Every member of `obj` is one of `known`.
    bool OnlyFields(const JsonValue& obj, const std::string& where, std::initializer_list<const char*> known);
    // The member `name`, or null; a missing required one is a fault.
    const JsonValue* Field(const JsonValue& obj, const std::string& where, const char* name, bool required);
    bool Number(const JsonValue& v, const std::string& where, float& out);  // finite
    bool Integer(const JsonValue& v, const std::string& where, int& out, long long lo = -1000000,
                 long long hi = 1000000);
    // `list` holds no more than `max` entries; `what` names them in the message ("hurdles").
    bool AtMost(const JsonValue& list, const std::string& where, size_t max, const char* what);
    bool Text(const JsonValue& v, const std::string& where, std::string& out, bool allowEmpty = false);
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::string& error_;
};
