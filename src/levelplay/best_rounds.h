#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "levelplay/round_sheet.h"

// The best round of each level keeps its result sheet, in a file of its own per level in the data
// folder beside the settings store ("best-round-07.txt" for progress number 7), so a damaged sheet
// is set aside alone and never touches progress. Each file ends with a check value over the rest:
// a file that fails it, or does not read as a sheet, is renamed "<file>.damaged-<stamp>" with one
// error line and the level has no best round until the next one. The files are the data folder's
// small files (DataFiles): without a folder (tests) they last for the run only.
class BestRounds {
public:
    // The kept sheet of the level with progress number `level`, if there is one.
    static std::optional<RoundSheet> Load(int level);
    // Keeps `sheet` when the level has none yet or it is better than the kept one (RoundSheet::
    // BetterThan). True when it became the kept one; a sheet that is not finished is never kept.
    static bool Offer(int level, const RoundSheet& sheet);

    static std::string FileName(int level);
    static std::filesystem::path FileOf(const std::filesystem::path& folder, int level);
    // The file's text, and back. Parse says why a text is not a sheet.
    static std::string Serialise(const RoundSheet& sheet);
    static std::optional<RoundSheet> Parse(const std::string& text, std::string& error);
};
