#pragma once
// The game-services client: sign-in, the leaderboard and player profiles.
//
// Every operation with a callback answers later, on the main thread: a call queues its completion,
// and the completion is delivered by a Poll() that runs after the call. The engine calls Poll() once
// a frame on the main thread, so a call made in one frame is answered in a later one, and a callback
// never runs inside the call that asked for it. Completions queued by callbacks while Poll() is
// delivering wait for the next Poll(). Completions still queued when a client is destroyed are
// dropped, never delivered.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class ResponseStatus {
    Success,
    SuccessWithStale,  // served from a cache that may be out of date
    NotAuthorized,     // nobody is signed in, or the player may not do this
    Timeout,
    VersionUpdateRequired,
    InternalError,
    NetworkError,
};
// The enumerator's name, e.g. "SuccessWithStale".
const char* ToString(ResponseStatus status);

enum class LeaderboardStart { TopScores, PlayerCentered };
enum class LeaderboardCollection { Public, Social };
enum class LeaderboardTimeSpan { Daily, Weekly, AllTime };
// The span's word as the backends store and send it: "day", "week", "all". The local
// leaderboard's files hold these words, so they never change.
inline const char* SpanWord(LeaderboardTimeSpan span) {
    switch (span) {
        case LeaderboardTimeSpan::Daily: return "day";
        case LeaderboardTimeSpan::Weekly: return "week";
        case LeaderboardTimeSpan::AllTime: break;
    }
    return "all";
}

struct ScoreEntry {
    std::string userID;
    int rank = 0;  // 1-based; equal scores share a rank
    int64_t value = 0;
    std::string formattedValue;  // the value as the player should see it: ScoreDisplayText
};

// How a score reads on the board: a cash amount, its digits grouped by three with "," as the game
// shows cash (27600 -> "27,600", -1200 -> "-1,200"), whatever the device's language. Inline:
// every backend of the client (the local board in platform/sqlite too) uses it.
inline std::string ScoreDisplayText(int64_t value) {
    // The magnitude in unsigned arithmetic: that of INT64_MIN does not fit in an int64_t.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (value < 0) out.push_back('-');
    const size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i >= lead && (i - lead) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

struct LeaderboardScoreData {
    ResponseStatus status = ResponseStatus::InternalError;
    std::string id;                        // the leaderboard asked for
    std::vector<ScoreEntry> scores;        // in rank order
    std::optional<ScoreEntry> playerScore; // the signed-in player's own entry, if they have one
    // One readable line, for the log.
    std::string ToString() const;
};

struct UserProfile {
    std::string id;
    std::string userName;
};

class GameServicesClient {
public:
    using AuthenticateCallback = std::function<void(bool success, ResponseStatus status)>;
    using ScoresCallback = std::function<void(LeaderboardScoreData data)>;
    using UsersCallback = std::function<void(std::vector<UserProfile> users)>;
    using ReportCallback = std::function<void(bool success)>;

    virtual ~GameServicesClient() = default;

    // Answered at once: whether a player is signed in now.
    virtual bool IsAuthenticated() const = 0;
    virtual void Authenticate(AuthenticateCallback done) = 0;
    virtual void LoadScores(std::string leaderboardId, LeaderboardStart start, int rowCount,
                            LeaderboardCollection collection, LeaderboardTimeSpan timeSpan,
                            ScoresCallback done) = 0;
    // Profiles of the ids that the service knows, in the order asked; unknown ids are left out.
    virtual void LoadUsers(std::vector<std::string> ids, UsersCallback done) = 0;
    // Answered at once; empty while nobody is signed in.
    virtual std::string GetUserDisplayName() const = 0;
    virtual void ReportScore(int64_t score, std::string leaderboardId, ReportCallback done) = 0;
    // Delivers the completions that are due. Main thread, once a frame.
    virtual void Poll() = 0;
};

// The process-wide current client, not owned here. Installing null (or nothing) puts in a client
// nobody can sign in to, so Installed() is never null and callers need not test it.
class GameServices {
public:
    static void Install(GameServicesClient* client);
    static GameServicesClient* Installed();
};

// The embedded local leaderboard: "leaderboard.db" in dataFolder, shared by everyone who plays on
// this machine. The player signs in under playerName, which is also their user id.
//
// - Authenticate signs the player in (recording them as a known player); it fails if playerName is
//   empty or the file cannot be used. Until it succeeds, nobody is signed in and every other call
//   answers NotAuthorized / false / no profiles.
// - ReportScore keeps each player's best score per leaderboard: a lower report changes nothing. It
//   answers true once the report is durably on disk, false (with an error logged) when it could not
//   be stored, e.g. on a full disk.
// - Ranks go by score, highest first; equal scores share a rank (1, 2, 2, 4) and are listed in the
//   order their players reached that score. formattedValue is ScoreDisplayText of the score.
// - TopScores pages start at rank 1; PlayerCentered pages place the player's entry in the middle of
//   the page where there is room (top scores if the player has none). rowCount < 1 gives an empty page.
// - There are no friends on a local board, so the Social collection holds the player's own entry
//   alone, ranked 1 within it.
// - Daily and Weekly boards hold the best scores reported during the current UTC day, or the current
//   week (Monday to Sunday, UTC); AllTime holds the best ever.
// - A damaged file is moved aside under a timestamped name (reported in one error line naming both
//   files) and the leaderboard starts empty. A file that cannot be opened for other reasons (I/O
//   error, read-only folder) is left alone and every operation fails with an error logged.
//
// clock stands in for the system clock, for the day and week boards; empty means the system clock.
std::unique_ptr<GameServicesClient> MakeLocalLeaderboard(
    const std::filesystem::path& dataFolder, std::string playerName,
    std::function<std::chrono::system_clock::time_point()> clock = {});

// The shared leaderboard: the clearround-board service at serverAddress ("http://host:port").
//
// - Authenticate registers this data folder with the service once, under playerName (cut to what
//   the service takes); the id and token are kept in "leaderboard-account.json" in dataFolder,
//   readable by the user alone, and later runs sign in from that file without asking the service.
// - ReportScore gives the report an id and writes it to the outbox ("leaderboard-outbox.json")
//   before sending; it leaves the outbox only when the service has acknowledged it, so a report
//   made offline or cut off by a crash reaches the board later, exactly once. The answer is true
//   when the board has the score, false while it waits in the outbox (sent again after a pause that
//   grows from 1 s to a minute) or when the service refused it for good.
// - Pages come from the top; player-centred pages start there too, and the Social collection is the
//   player's own entry alone. When the service cannot be reached (or answers garbage) a page asked
//   for before is answered from the last one received with SuccessWithStale, else NetworkError; a
//   refused token is NotAuthorized. Profiles unknown to a failed load come from earlier loads.
//
// clock stands in for the steady clock that times the pauses before a report or a registration is
// tried again (a pause must not jump with the wall clock); empty means the steady clock.
using ServiceLeaderboardClock = std::function<std::chrono::steady_clock::time_point()>;
std::unique_ptr<GameServicesClient> MakeServiceLeaderboard(const std::filesystem::path& dataFolder,
                                                           std::string serverAddress, std::string playerName,
                                                           ServiceLeaderboardClock clock = {});

// The local player's name: $CLEARROUND_PLAYER if set and not empty, else the system user's name,
// else "Player".
std::string DefaultLocalPlayerName();
