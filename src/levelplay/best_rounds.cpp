/*
 * Keeps one result sheet per level as a small text file. Offer loads the kept sheet, compares it
 * with the new one and writes the new one if it is better. Serialise and Parse are a pair: a
 * change to the fields, their order or the words in one needs the same change in the other, and
 * Load sets aside a file that Parse refuses.
 */
#include "levelplay/best_rounds.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "common/crc32.h"
#include "platform/files.h"
#include "platform/log.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kHeader = "clearround round sheet 1";
// No course comes near it; a longer list is damage.
constexpr int kMaxFences = 60;
// A sheet of kMaxFences fences is under 4 KB.
constexpr std::uintmax_t kMaxFileBytes = 16 * 1024;
constexpr const char* kOrigin = "best round";



// These words are part of the file format and must match those OutcomeFrom accepts.
const char* OutcomeWord(FenceResult::Outcome o) {
    switch (o) {
        case FenceResult::Outcome::Clean: return "clean";
        case FenceResult::Outcome::Knocked: return "knocked";
        case FenceResult::Outcome::NotJumped: break;
    }
    return "none";
}

// Leaves `out` untouched and returns false for an unknown word, which makes Parse refuse the
// sheet.
bool OutcomeFrom(const std::string& word, FenceResult::Outcome& out) {
    if (word == "clean") out = FenceResult::Outcome::Clean;
    else if (word == "knocked") out = FenceResult::Outcome::Knocked;
    else if (word == "none") out = FenceResult::Outcome::NotJumped;
    else return false;
    return true;
}

// %.9g gives a float back to the bit.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// Besides infinities and NaN this refuses sizes of a million and more, so damaged numbers do not
// reach the game.
bool Finite(float v) { return std::isfinite(v) && std::fabs(v) < 1e6f; }
}  // namespace

std::string BestRounds::FileName(int level) {
    char name[32];
    // At least two digits: 7 gives "07". The buffer holds the longest int as well.
    std::snprintf(name, sizeof name, "best-round-%02d.txt", level);
    return name;
}

fs::path BestRounds::FileOf(const fs::path& folder, int level) { return folder / FileName(level); }

std::string BestRounds::Serialise(const RoundSheet& sheet) {
    std::string s = std::string(kHeader) + "\n";
    s += std::string("result ") + (sheet.completed ? "complete" : "failed") + "\n";
    s += "seconds " + Num(sheet.seconds) + "\n";
    s += "fences " + std::to_string(sheet.fences.size()) + "\n";
    for (const FenceResult& f : sheet.fences) {
        s += "fence " + std::to_string(f.number) + " " + OutcomeWord(f.outcome) + " " + (f.jumped ? "1" : "0") + " " +
             Num(f.at) + " " + (f.tookOff ? "1" : "0") + " " + Num(f.takeOffMetres) + " " + Num(f.takeOffSeconds) +
             " " + std::to_string(f.gear) + "\n";
    }
    char check[32];
    // The check value covers all the text so far, including the newline before the check line.
    // Parse has to take it over exactly the same bytes.
    std::snprintf(check, sizeof check, "check %08x\n", Crc32(s));
    return s + check;
}

// Checks the whole text before it trusts a part of it: first the check value, then the header,
// then each field in the order Serialise writes them. On failure `error` says what was wrong and
// no partly filled sheet is returned.
std::optional<RoundSheet> BestRounds::Parse(const std::string& text, std::string& error) {
    const size_t checkAt = text.rfind("check ");
    // The check line has to begin a line of its own, not sit inside another.
    if (checkAt == std::string::npos || (checkAt > 0 && text[checkAt - 1] != '\n')) {
        error = "no check value";
        return std::nullopt;
    }
    unsigned stored = 0;
    char tail = 0;
    const std::string checkLine = text.substr(checkAt);
    // "check ", eight hex digits and a newline make 6 + 8 + 1 = 15 characters. The size test
    // refuses shorter numbers and anything after the newline, which sscanf alone would let
    // through.
    if (std::sscanf(checkLine.c_str(), "check %8x%c", &stored, &tail) != 2 || tail != '\n' ||
        checkLine.size() != 15) {
        error = "the check value does not read";
        return std::nullopt;
    }
    if (Crc32(std::string_view(text).substr(0, checkAt)) != stored) {
        error = "the check value does not match";
        return std::nullopt;
    }

    std::istringstream in(text.substr(0, checkAt));
    std::string line;
    if (!std::getline(in, line) || line != kHeader) {
        error = "not a round sheet of this game";
        return std::nullopt;
    }
    RoundSheet sheet;
    // Not stored in the file: Offer keeps finished rounds only, so a sheet read back is a finished
    // one.
    sheet.finished = true;
    std::string word, result;
    int count = -1;
    if (!(in >> word >> result) || word != "result" || (result != "complete" && result != "failed")) {
        error = "no result";
        return std::nullopt;
    }
    sheet.completed = result == "complete";
    if (!(in >> word >> sheet.seconds) || word != "seconds" || !Finite(sheet.seconds) || sheet.seconds < 0) {
        error = "no length";
        return std::nullopt;
    }
    // The count is bounded before the loop, so a damaged number cannot make it run on.
    if (!(in >> word >> count) || word != "fences" || count < 0 || count > kMaxFences) {
        error = "no fence count";
        return std::nullopt;
    }
    for (int i = 1; i <= count; ++i) {
        FenceResult f;
        std::string outcome;
        int jumped = -1, tookOff = -1;
        // Fences must be numbered 1, 2, 3 and so on without a gap, and both flags must be exactly
        // 0 or 1. They start at -1, so a flag that was not read does not pass as valid.
        if (!(in >> word >> f.number >> outcome >> jumped >> f.at >> tookOff >> f.takeOffMetres >> f.takeOffSeconds >>
              f.gear) ||
            word != "fence" || f.number != i || !OutcomeFrom(outcome, f.outcome) || (jumped != 0 && jumped != 1) ||
            (tookOff != 0 && tookOff != 1) || !Finite(f.at) || !Finite(f.takeOffMetres) ||
            !Finite(f.takeOffSeconds) || f.gear < 0 || f.gear > 4) {
            error = "fence " + std::to_string(i) + " does not read";
            return std::nullopt;
        }
        f.jumped = jumped == 1;
        f.tookOff = tookOff == 1;
        sheet.fences.push_back(f);
    }
    // A further word means there are more fence lines than the count says, or other text after
    // them.
    if (in >> word) {
        error = "more than the sheet";
        return std::nullopt;
    }
    return sheet;
}

// Returns a sheet only if the file was read and parsed. A missing file is normal and is not
// logged.
std::optional<RoundSheet> BestRounds::Load(int level) {
    const std::string name = FileName(level);
    std::string text, error;
    std::optional<RoundSheet> sheet;
    switch (DataFiles::Read(name, text, error, kMaxFileBytes)) {
        case DataFiles::ReadResult::Missing: return std::nullopt;
        case DataFiles::ReadResult::Failed:
            // What cannot be read at all is left where it is.
            Log::Error(kOrigin, error);
            return std::nullopt;
        // `sheet` stays empty here, so the file goes on to be set aside below.
        case DataFiles::ReadResult::TooLarge: break;  // damage like any other
        case DataFiles::ReadResult::Read: sheet = Parse(text, error); break;
    }
    if (sheet) return sheet;
    std::string asideError;
    // Moving the damaged file away frees its name, so the next finished round can be written there
    // and the old text is kept.
    const std::string aside = DataFiles::SetAside(name, asideError);
    Log::Error(kOrigin, name + " is damaged (" + error + "); " +
                            (aside.empty() ? "it could not be moved aside: " + asideError : "moved aside as " + aside) +
                            "; the level has no best round until the next one");
    return std::nullopt;
}

bool BestRounds::Offer(int level, const RoundSheet& sheet) {
    if (!sheet.finished) return false;
    std::optional<RoundSheet> kept = Load(level);
    // An equal round does not replace the kept one. A damaged sheet has been set aside by Load and
    // counts as none.
    if (kept && !sheet.BetterThan(*kept)) return false;
    std::string error;
    if (!DataFiles::Write(FileName(level), Serialise(sheet), error)) {
        Log::Error(kOrigin, "the round's sheet is not kept: " + error);
        return false;
    }
    return true;
}
