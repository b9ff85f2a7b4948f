#pragma once
// The stable (data/stable.json): the horses every player has from the start, and the riders, with
// their prices. The ride scene builds one horse and one rider object per entry, in file order, so
// the stable's selection indices address them.
//
// File format:
//   { "horses": [ { "name": "Bramble", "coat": "#7a4a24", "about": "A line for the stable's card" } ],
//     "riders": [ { "name": "Ada", "jacket": "#1f3f8f", "price": 0, "about": "A line for her card" } ] }
// Colours are "#rrggbb". Rider 0 is the free one everybody starts with: its price must be 0.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

struct HorseSpec {
    std::string name;
    Color coat;
    std::string about;  // optional: a line or two shown beside the horse in the stable
};

struct RiderSpec {
    std::string name;
    Color jacket;
    int price = 0;
    std::string about;  // optional: a line or two shown on the rider's card in the stable
};

class StableData {
public:
    static constexpr const char* kFileName = "stable.json";
    // The stable's panels page through every entry; a list past this is a fault in the file.
    static constexpr size_t kMaxEntries = 32;

    std::vector<HorseSpec> horses;
    std::vector<RiderSpec> riders;

    // On any fault returns nothing and fills `error` with one line naming the file and the field.
    static std::optional<StableData> Load(const std::filesystem::path& path, std::string& error);
    static std::optional<StableData> Parse(std::string_view text, const std::string& fileName, std::string& error);
};
