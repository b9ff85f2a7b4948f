/*
 * Turns one fence result into display text. Cells makes the five strings, using OutcomeName and
 * Clock, and Line joins the non-empty ones, so a change in Cells shows in both the table and the
 * report line.
 */
#include "levelplay/round_sheet_text.h"

#include <cmath>
#include <cstdio>

namespace {
// Below half a tenth either way a take-off reads as on the point.
constexpr float kOnThePoint = 0.05f;
}  // namespace

const char* RoundSheetText::OutcomeName(FenceResult::Outcome outcome) {
    switch (outcome) {
        case FenceResult::Outcome::Clean: return "clean";
        case FenceResult::Outcome::Knocked: return "knocked";
        case FenceResult::Outcome::NotJumped: break;
    }
    return "not jumped";
}

std::string RoundSheetText::Clock(float seconds) {
    // Tenths first, so 59.96 s reads 1:00.0 and not 0:60.0.
    const long tenths = std::lround(std::fmax(seconds, 0.0f) * 10.0f);
    char buf[32];
    // 75.04 s becomes 750 tenths: 750 / 600 is 1 minute, 75 % 60 is 15 seconds and 750 % 10 is 0,
    // giving "1:15.0". There is no hours field, so an hour reads "60:00.0".
    std::snprintf(buf, sizeof buf, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
    return buf;
}

const char* RoundSheetText::Heading(Column column) {
    switch (column) {
        case Number: return "Fence";
        case Outcome: return "Result";
        case TakeOff: return "Take-off";
        case TakeOffSeconds: return "";
        case Time: return "Time";
        case kColumns: break;
    }
    return "";
}

std::array<std::string, RoundSheetText::kColumns> RoundSheetText::Cells(const FenceResult& fence) {
    std::array<std::string, kColumns> cells;
    cells[Number] = std::to_string(fence.number);
    // A fence entered but not judged yet (the round ended in between) has no outcome to show.
    cells[Outcome] = fence.jumped && fence.outcome == FenceResult::Outcome::NotJumped ? "jumped"
                                                                                      : OutcomeName(fence.outcome);
    // The take-off and time cells are still empty here, which is how Line knows to skip them.
    if (!fence.jumped) return cells;
    if (!fence.tookOff) {
        cells[TakeOff] = "no take-off";
    } else if (std::fabs(fence.takeOffMetres) < kOnThePoint) {
        cells[TakeOff] = "on the point";
    } else {
        char buf[64];
        // The word carries the sign, so the number is printed without it. The threshold above also
        // keeps "0.0 m" from appearing, as 0.05 rounds to 0.1.
        std::snprintf(buf, sizeof buf, "%.1f m %s", std::fabs(fence.takeOffMetres),
                      fence.takeOffMetres > 0 ? "early" : "late");
        cells[TakeOff] = buf;
        std::snprintf(buf, sizeof buf, "(%.2f s)", std::fabs(fence.takeOffSeconds));
        cells[TakeOffSeconds] = buf;
    }
    cells[Time] = Clock(fence.at);
    return cells;
}

std::string RoundSheetText::Line(const FenceResult& fence) {
    const auto cells = Cells(fence);
    std::string line = "fence " + cells[Number] + "  " + cells[Outcome];
    // "no take-off" already contains the word, so the prefix is added only for a real take-off.
    if (!cells[TakeOff].empty()) line += "  " + (fence.tookOff ? "take-off " + cells[TakeOff] : cells[TakeOff]);
    if (!cells[TakeOffSeconds].empty()) line += " " + cells[TakeOffSeconds];
    if (!cells[Time].empty()) line += "  " + cells[Time];
    return line;
}
