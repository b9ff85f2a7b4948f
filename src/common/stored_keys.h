#pragma once
// Every key the game keeps in the settings store, declared once. Nothing else is stored: no save
// file, no profile, no reset. Every writer calls Store::Save() right after its last write.
//
// | key                 | kind          | default on read | meaning                                        |
// |---------------------|---------------|-----------------|------------------------------------------------|
// | "cash"              | int           | 0               | cash balance; may be negative; only CashBank   |
// | "levels_played"     | int           | 0               | highest progress number won (1..30), never falls|
// | "Rider" + index     | presence flag | absent          | rider bought; index in plain decimal            |
// | "tutorial"          | presence flag | absent          | tutorial seen                                  |
// | "useAccelerometer"  | presence flag | absent          | steering by tilt                               |
// | "useButtons"        | presence flag | absent          | steering by buttons (neither key: the slider)  |
// | "QualityLevel"      | int           | 1               | graphics quality level (0 low, 1 medium, high) |
// | "vol_music"         | float         | 0 (dB)          | music level, 0 full, -80 silence               |
// | "vol_sfx"           | float         | 0 (dB)          | effects level, as vol_music                    |
// | "steering_help"     | int           | 1               | steering help on (1) or off (0)                |
// | "course_plan"       | int           | 1               | course plan on the ride display on (1) or off  |
// | "ghost"             | int           | 1               | ghost of the best clean round on (1) or off (0)|
// | "prompt_sign_in"    | int           | —               | the game-services client's own; never touched  |
//
// A presence flag is written as the integer 1 and only ever tested with HasKey.
#include <string>

namespace StoredKeys {
inline constexpr const char* kCash = "cash";
inline constexpr int kCashDefault = 0;

inline constexpr const char* kLevelsPlayed = "levels_played";
inline constexpr int kLevelsPlayedDefault = 0;

inline constexpr const char* kRiderPrefix = "Rider";
// "Rider3" for rider 3: no leading zeros, no separator.
inline std::string RiderKey(int riderIndex) { return kRiderPrefix + std::to_string(riderIndex); }

inline constexpr const char* kTutorial = "tutorial";
inline constexpr const char* kUseAccelerometer = "useAccelerometer";
inline constexpr const char* kUseButtons = "useButtons";
inline constexpr int kPresenceValue = 1;

inline constexpr const char* kQualityLevel = "QualityLevel";
inline constexpr int kQualityLevelDefault = 1;

inline constexpr const char* kVolMusic = "vol_music";
inline constexpr const char* kVolSfx = "vol_sfx";
inline constexpr float kVolumeDefault = 0.0f;

inline constexpr const char* kSteeringHelp = "steering_help";
inline constexpr const char* kCoursePlan = "course_plan";
inline constexpr const char* kGhost = "ghost";
inline constexpr int kOnDefault = 1;

// Reserved for the game-services client; listed so no game key collides with it.
inline constexpr const char* kPromptSignIn = "prompt_sign_in";
}  // namespace StoredKeys
