/*
 * Keeps one file for each level and decides which round may be in it. LoadBest and OfferBest both
 * go through Read, which sorts out files that are absent, unreadable, damaged or of another
 * version; the callers then check the level, the course and whether the round is clean. The course
 * value they compare comes from CourseFingerprint, so any change to that calculation or to Mix
 * makes the rounds already kept foreign.
 */
#include "levelplay/round_archive.h"

#include <cmath>

#include "levelplay/level.h"
#include "platform/files.h"
#include "platform/log.h"

namespace {
constexpr const char* kOrigin = "recorded round";

// Takes all eight bytes, lowest first, each stirred in before the multiplication, so the order of
// the values matters too.
void Mix(std::uint32_t& h, std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= static_cast<std::uint32_t>((v >> (8 * i)) & 0xFF);
        h *= 16777619u;
    }
}

// A file that is there but cannot be used: why, or empty when there is none.
std::optional<RideRecording> Read(int progress, bool quiet) {
    const std::string name = RoundArchive::FileName(progress);
    std::string bytes, error;
    RideRecording round;
    std::string why;
    // Starts as Damaged, so that a file too large to be read ends in the same branch as one that
    // fails to parse.
    RideRecording::ParseResult parsed = RideRecording::ParseResult::Damaged;
    switch (DataFiles::Read(name, bytes, error, RideRecording::kMaxBytes)) {
        case DataFiles::ReadResult::Missing: return std::nullopt;
        // Nothing is known of the contents here, so the file is not set aside.
        case DataFiles::ReadResult::Failed:
            Log::Error("ERROR: recorded round: " + error);
            return std::nullopt;
        case DataFiles::ReadResult::TooLarge: why = error; break;  // damage like any other
        case DataFiles::ReadResult::Read: parsed = RideRecording::Parse(bytes, round, why); break;
    }
    switch (parsed) {
        case RideRecording::ParseResult::Ok: return round;
        case RideRecording::ParseResult::OtherVersion:
            // OfferBest asks quietly, as it is about to replace such a file; damage is logged
            // either way.
            if (!quiet) Log::Info(std::string(kOrigin) + ": " + name + " ignored: " + why);
            return std::nullopt;
        case RideRecording::ParseResult::Damaged: {
            std::string asideError;
            const std::string aside = DataFiles::SetAside(name, asideError);
            Log::Error("ERROR: recorded round " + name + " is damaged (" + why + "); " +
                       (aside.empty() ? "it could not be set aside: " + asideError : "set aside as " + aside));
            return std::nullopt;
        }
    }
    return std::nullopt;
}
}  // namespace

std::string RoundArchive::FileName(int progress) { return "round-" + std::to_string(progress) + ".rec"; }

std::uint32_t RoundArchive::CourseFingerprint(const Level& level) {
    std::uint32_t h = 2166136261u;
    Mix(h, level.time);
    Mix(h, static_cast<std::int64_t>(level.hurdles.size()));
    for (const Ref<GameObject>& fence : level.hurdles) {
        // A missing fence adds no position but is still in the count mixed in above.
        if (!fence) continue;
        const Transform& t = fence->transform();
        const Vector3 p = t.position();
        const Vector3 f = t.forward();
        // To the centimetre and the hundredth: a fence moved or turned is another course.
        Mix(h, std::llround(p.x * 100));
        Mix(h, std::llround(p.y * 100));
        Mix(h, std::llround(p.z * 100));
        Mix(h, std::llround(f.x * 100));
        Mix(h, std::llround(f.z * 100));
    }
    return h;
}

std::optional<RideRecording> RoundArchive::LoadBest(int progress, std::uint32_t course) {
    std::optional<RideRecording> round = Read(progress, false);
    if (!round) return std::nullopt;
    // The file name tells only the level, and a file can be sound yet hold a round of another one
    // or of an older layout.
    if (round->progress != progress || round->course != course) {
        Log::Info(std::string(kOrigin) + ": " + FileName(progress) + " ignored: it is of " +
                  (round->progress != progress ? "another level" : "another course"));
        return std::nullopt;
    }
    if (!round->Clean()) {
        Log::Info(std::string(kOrigin) + ": " + FileName(progress) + " ignored: not a clean round");
        return std::nullopt;
    }
    return round;
}

bool RoundArchive::OfferBest(const RideRecording& round) {
    // On equal times the kept round stays: against a kept finish at step 3000, 3000 is turned down
    // and 2999 is written.
    if (!round.Clean()) return false;
    // A kept round of this course that is as fast stays; anything else (none, another course or
    // version, damage already set aside) gives way.
    if (std::optional<RideRecording> kept = Read(round.progress, true);
        kept && kept->progress == round.progress && kept->course == round.course && kept->Clean() &&
        kept->finishStep <= round.finishStep)
        return false;
    const std::string bytes = round.Serialize();
    // Read allows no more than kMaxBytes, so a larger file would be set aside as damaged at the
    // next load.
    if (bytes.size() > RideRecording::kMaxBytes) {
        Log::Error("ERROR: recorded round: the round takes " + std::to_string(bytes.size()) + " bytes, more than " +
                   std::to_string(RideRecording::kMaxBytes) + "; not kept");
        return false;
    }
    std::string error;
    if (!DataFiles::Write(FileName(round.progress), bytes, error)) {
        Log::Error("ERROR: recorded round: " + error);
        return false;
    }
    return true;
}
