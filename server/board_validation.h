#pragma once
// What the leaderboard accepts from a client, checked before anything reaches Redis. Every check
// throws BadInput with a message meant for the client; none of them needs HTTP or Redis.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board_store.h"

// A request the service refuses with 400 and this message.
class BadInput : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace board_validation {

constexpr size_t kMaxNameLength = 32;
constexpr size_t kMaxIdLength = 64;
constexpr size_t kMaxProfiles = 100;
constexpr int kMaxPage = 100;
constexpr int kMaxDepth = 16;
constexpr int64_t kMaxScore = 2147483647;

// A JSON object, refused when malformed, nested deeper than kMaxDepth or not an object.
nlohmann::json ParseObject(std::string_view body);
// doc[field] as a display name: UTF-8 without control characters, 1 to 32 characters, not blank.
std::string Name(const nlohmann::json& doc, const char* field);
// The name a registration asks for: "Player" when the body is empty or names none.
std::string RegistrationName(std::string_view body);
// "reportId": 1 to 64 letters, digits, '-' or '_'.
std::string ReportId(const nlohmann::json& doc);
// "score": a whole number from 0 to 2^31-1.
int64_t Score(const nlohmann::json& doc);
// ?span=: all (or absent), day or week.
Span SpanOf(const std::string* text);
// ?count=: 1 to 100, 10 when absent.
int Count(const std::string* text);
// "ids": an array of at most 100 player ids.
std::vector<std::string> Ids(const nlohmann::json& doc);

// Letters, digits, '-' or '_', 1 to 64 of them: report ids, board ids, player ids.
bool IsIdText(std::string_view s);
// The number of characters of s, or nothing when s is not UTF-8 or holds a control character.
std::optional<size_t> PrintableLength(std::string_view s);
// A player id as the service makes them (24 hex digits); only such ids are named in the log.
bool LooksLikePlayerId(std::string_view s);

}  // namespace board_validation
