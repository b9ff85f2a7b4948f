#pragma once
// One recorded round: the horse's pose at every fixed step from the start button on (packed by
// PoseEncoder) and what happened when (gears, take-offs, fences entered and judged, bars down,
// pick-ups, the end). As a file: a versioned header, the events, the poses, and a CRC-32 over all
// of it, at most kMaxBytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RideRecording {
public:
    static constexpr std::uint16_t kVersion = 1;
    static constexpr std::size_t kMaxBytes = 16 * 1024;
    static constexpr std::size_t kMaxEvents = 1024;

    enum class EventKind : std::uint8_t {
        Gear = 1,      // value: the gear from this step on
        TakeOff,       // the horse left the ground
        FenceEntered,  // fence: its index in riding order
        FenceJudged,   // fence; value 1 knocked, 0 clean
        BarFell,       // fence and bar (index among the fence's bars): falls from this step on
        Pickup,        // value: the cash picked up so far
        RideEnded,     // value 1 complete, 0 failed
    };
    struct Event {
        std::int32_t step = 0;
        EventKind kind = EventKind::Gear;
        std::uint8_t fence = 0;
        std::uint8_t bar = 0;
        std::int32_t value = 0;
        bool operator==(const Event&) const = default;
    };

    // Which round of which course: the level's progress number and a fingerprint of the course as
    // it was laid out (a changed course makes an old recording foreign).
    int progress = 0;
    std::uint32_t course = 0;
    float stepSeconds = 0.02f;
    float groundHeight = 0;
    int fences = 0;
    // The poses, one a step.
    int steps = 0;
    std::vector<std::uint8_t> poses;
    std::vector<Event> events;  // in step order
    // The step at which the ride ended, -1 while it goes on; its outcome.
    int finishStep = -1;
    bool completed = false;
    int penalties = 0;
    // The poses ran out of room before the end.
    bool truncated = false;

    // The step at which fence `fence` was entered, or -1.
    int EnteredAt(int fence) const;
    // Won, every fence jumped clean, all of it recorded: a round a ghost can ride.
    bool Clean() const;

    std::string Serialize() const;
    enum class ParseResult { Ok, Damaged, OtherVersion };
    // Damaged: not a recording, cut short, or its check value does not match. OtherVersion: a
    // sound header of another version, whose body is not read. `why` says which.
    static ParseResult Parse(std::string_view bytes, RideRecording& out, std::string& why);
};
