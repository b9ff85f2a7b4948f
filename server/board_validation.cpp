/*
 * Turns the raw text of a request into checked values: bodies through ParseObject, whose document
 * Name, ReportId, Score and Ids then read field by field, and query values through SpanOf and
 * Count, where a null pointer means the parameter was absent. RegistrationName does both body
 * steps itself, since a registration may come without a body. IsIdText, PrintableLength and
 * LooksLikePlayerId report through their return value instead of throwing, so the caller chooses
 * the message. The functions share no state, and the one order that matters is parsing before
 * reading fields.
 */
#include "board_validation.h"

namespace board_validation {

using nlohmann::json;

namespace {

// The parser recurses once a level; deep nesting is refused before it can exhaust the stack.
bool NestedTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so the quote in \" does not end the string and brackets
            // inside strings are not counted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return true;
        } else if (c == ']' || c == '}') {
            // A stray closing bracket may take depth below zero; that text is not valid JSON, and
            // the parser refuses it.
            --depth;
        }
    }
    return false;
}

}  // namespace

json ParseObject(std::string_view body) {
    if (NestedTooDeep(body)) throw BadInput("malformed JSON: nested deeper than 16 levels");
    json doc;
    try {
        doc = json::parse(body);
    } catch (const json::exception& e) {
        throw BadInput(std::string("malformed JSON: ") + e.what());
    }
    if (!doc.is_object()) throw BadInput("the body must be a JSON object");
    return doc;
}

// Counts code points, not bytes: C3 A9 gives 3 * 64 + 41 = 233, one character from two bytes.
std::optional<size_t> PrintableLength(std::string_view s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++count) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        uint32_t cp = 0, least = 0;
        if (c < 0x80) { n = 1; cp = c; }
        else if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1F; least = 0x80; }
        else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0F; least = 0x800; }
        else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07; least = 0x10000; }
        else return std::nullopt;
        if (i + n > s.size()) return std::nullopt;
        for (size_t k = 1; k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // least refuses overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte sequence
        // must reach. Surrogates and values past 0x10FFFF are not valid UTF-8 either.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        // Besides the control ranges, this refuses U+2028 and U+2029, the line and paragraph
        // separators, which could break a name across lines.
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) return std::nullopt;
        i += n;
    }
    return count;
}

std::string Name(const json& doc, const char* field) {
    auto it = doc.find(field);
    if (it == doc.end()) throw BadInput(std::string("'") + field + "' is missing");
    if (!it->is_string()) throw BadInput(std::string("'") + field + "' must be a string");
    const std::string name = it->get<std::string>();
    const auto length = PrintableLength(name);
    if (!length) throw BadInput("the name must be UTF-8 text without control characters");
    // An empty name ends here too, since the search finds nothing in it. Spaces around other text
    // are kept as sent.
    if (name.find_first_not_of(' ') == std::string::npos) throw BadInput("the name must not be empty");
    if (*length > kMaxNameLength) throw BadInput("the name is longer than 32 characters");
    return name;
}

std::string RegistrationName(std::string_view body) {
    if (body.empty()) return "Player";
    const json doc = ParseObject(body);
    // A name that is present but null goes to Name and is refused; the default is for an absent
    // field.
    return doc.contains("name") ? Name(doc, "name") : "Player";
}

bool IsIdText(std::string_view s) {
    if (s.empty() || s.size() > kMaxIdLength) return false;
    for (char c : s) {
        // Explicit ASCII ranges keep the locale out of it, and leaving out ':' means an id cannot
        // add a part to a Redis key built with colons.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string ReportId(const json& doc) {
    auto rid = doc.find("reportId");
    if (rid == doc.end()) throw BadInput("'reportId' is missing");
    if (!rid->is_string() || !IsIdText(rid->get<std::string>())) {
        throw BadInput("'reportId' must be 1 to 64 letters, digits, '-' or '_'");
    }
    return rid->get<std::string>();
}

int64_t Score(const json& doc) {
    auto it = doc.find("score");
    if (it == doc.end()) throw BadInput("'score' is missing");
    // Tested before is_number_integer, which is true for unsigned values as well; read as int64_t,
    // 18446744073709551615 would turn negative.
    if (it->is_number_unsigned()) {
        const auto v = it->get<uint64_t>();
        if (v > static_cast<uint64_t>(kMaxScore)) throw BadInput("'score' is outside 0 ... 2147483647");
        return static_cast<int64_t>(v);
    }
    if (it->is_number_integer()) {
        const auto v = it->get<int64_t>();
        if (v < 0 || v > kMaxScore) throw BadInput("'score' is outside 0 ... 2147483647");
        return v;
    }
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // Integers too large for 64 bits arrive as floats and get the range message; 5.0 is in
        // range but still refused as not whole.
        if (d < 0 || d > kMaxScore) throw BadInput("'score' is outside 0 ... 2147483647");
        throw BadInput("'score' must be a whole number");
    }
    throw BadInput("'score' must be a number");
}

Span SpanOf(const std::string* text) {
    if (!text || text->empty() || *text == "all") return Span::AllTime;
    if (*text == "day") return Span::Day;
    if (*text == "week") return Span::Week;
    throw BadInput("'span' must be all, day or week");
}

int Count(const std::string* text) {
    if (!text) return 10;
    const std::string& s = *text;
    // At most three digits keep std::stoi from overflowing. "007" passes as 7, while "000" fails
    // the range check below.
    if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos) {
        throw BadInput("'count' must be a whole number from 1 to 100");
    }
    const int n = std::stoi(s);
    if (n < 1 || n > kMaxPage) throw BadInput("'count' must be a whole number from 1 to 100");
    return n;
}

std::vector<std::string> Ids(const json& doc) {
    auto ids = doc.find("ids");
    if (ids == doc.end() || !ids->is_array()) throw BadInput("'ids' must be an array of player ids");
    // Checked before copying, so an oversized array costs no work per id. An empty array is
    // accepted, and duplicates stay in the order sent.
    if (ids->size() > kMaxProfiles) throw BadInput("at most 100 ids at once");
    std::vector<std::string> list;
    for (const json& id : *ids) {
        if (!id.is_string() || !IsIdText(id.get<std::string>())) throw BadInput("'ids' must be an array of player ids");
        list.push_back(id.get<std::string>());
    }
    return list;
}

bool LooksLikePlayerId(std::string_view s) {
    // Upper-case hex digits do not match.
    return s.size() == 24 && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace board_validation
