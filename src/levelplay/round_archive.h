#pragma once
// The best clean round of each level, kept in the data folder as "round-N.rec" (N the level's
// progress number), for the ghost to ride. A damaged file is set aside alone, with one error
// line; one of another version or of another course is left where it is and ignored, with one
// line. Nothing here touches the settings store: progress never depends on a recording.
#include <cstdint>
#include <optional>
#include <string>

#include "levelplay/ride_recording.h"

struct Level;

class RoundArchive {
public:
    static std::string FileName(int progress);
    // What the course's fences are and where: a recording of another layout is foreign.
    static std::uint32_t CourseFingerprint(const Level& level);

    // The best clean round of the level, if a sound one of this course is kept.
    static std::optional<RideRecording> LoadBest(int progress, std::uint32_t course);
    // Keeps `round` when it is clean and faster than the one kept (or none is). True when kept.
    static bool OfferBest(const RideRecording& round);
};
