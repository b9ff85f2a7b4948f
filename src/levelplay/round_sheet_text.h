#pragma once
#include <array>
#include <string>

#include "levelplay/fence_result.h"

// The words of the result sheet, shared by the result panels' table and the ride report, so both
// say the same thing: "fence 2  clean  take-off 0.4 m late (0.05 s)  0:09.8".
class RoundSheetText {
public:
    enum Column { Number, Outcome, TakeOff, TakeOffSeconds, Time, kColumns };
    // The table's cells of one fence: "2", "clean", "0.4 m late", "(0.05 s)", "0:09.8". A fence not
    // jumped has empty take-off and time cells; one run through without leaving the ground reads
    // "no take-off", one met within 5 cm "on the point", both without seconds.
    static std::array<std::string, kColumns> Cells(const FenceResult& fence);
    static const char* Heading(Column column);
    // One line of the ride report.
    static std::string Line(const FenceResult& fence);
    // Minutes, seconds and tenths: 9.8 s reads "0:09.8", 75.04 s "1:15.0".
    static std::string Clock(float seconds);
    static const char* OutcomeName(FenceResult::Outcome outcome);
};
