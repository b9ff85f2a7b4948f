#pragma once
// Headless rides with the autopilot, and their report: one level, or every open level in order
// from the stored progress. Frames are a fixed 1/60 s and follow each other without sleeping.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "levelplay/round_sheet.h"

struct RideResult {
    int chapter = 1;
    int level = 1;
    std::string courseName;
    std::string horse;  // the stable's names of who rode
    std::string rider;
    bool ended = false;      // the level controller ended the ride (within the frame limit)
    bool completed = false;  // the complete panel was shown
    int timeAllowed = 0;
    int timeTaken = 0;  // seconds of the countdown used
    int penalties = 0;
    int allowedPenalties = 0;
    int hurdles = 0;
    int hurdlesJudged = 0;
    int pickups = 0;
    int cashEarned = 0;  // paid into the cash bank; 0 for a failed ride, which pays nothing
    int balance = 0;
    std::string leaderboard;  // what became of the score post
    // Whether everything the ride changed (progress, cash) is on disk; why not, when it is not.
    bool saved = true;
    std::string notSavedReason;
    long long frames = 0;
    RoundSheet sheet;  // every fence of the course, as the result panel shows it
};

struct RideOptions {
    bool jump = true;                // false: a rider who never jumps
    int gear = 3;                    // the gear the autopilot rides its straights in, 1 to 4
    std::optional<long long> maxFrames;  // stop a ride after this many frames (--frames)
    // Set: the simulated human rides instead of the autopilot, its dice seeded with this.
    std::optional<uint32_t> humanSeed;
    float reactionScale = 1.0f;  // the human's reaction delays, times this
    // Choose the level by tapping through the home scene, as a player does (the game's own
    // runs); otherwise the level is set directly (checks of every shipped course).
    bool throughMenu = false;
    int horse = 0;  // with throughMenu: the stable's horse and rider to ride
    int rider = 0;
};

class RideReport {
public:
    static constexpr double kFrameTime = 1.0 / 60.0;

    // Rides one level from the home scene. Returns nothing, with a message, when the data has no
    // course for the level.
    static std::optional<RideResult> Ride(GameSetup& game, int chapter, int level, const RideOptions& options,
                                          std::string& error);
    // The open levels in order, from the one after the highest won, until a ride is lost, its
    // progress could not be saved, or no level is left.
    static std::vector<RideResult> RideAll(GameSetup& game, const RideOptions& options, std::string& error);

    static std::string Format(const RideResult& r);
    // What the player has, as the store holds it: progress, cash, riders bought, the tutorial, the
    // steering method, the graphics quality and the sound.
    static std::string PlayerSummary(const GameSetup& game);
};
