#pragma once
// The game's scenes and templates: "Home", "PlayScene", and the templates "SceneLoader",
// "AudioManager", "PickupEffect", "PlainDialog" and "PlainLoading". The scenes are built from the shipped data files.
#include <filesystem>
#include <optional>
#include <string>

#include "scenes/course_data.h"
#include "scenes/stable_data.h"

struct GameData {
    CourseData courses;
    StableData stable;
};

// Reads courses.json and stable.json from the shipped data folder; on a fault returns nothing and
// fills `error` with a line naming the file and the field.
std::optional<GameData> LoadGameData(const std::filesystem::path& folder, std::string& error);

// Registers every scene and template with the running Runtime (they are per runtime). The data is
// copied: the builders keep their own.
void RegisterGameScenes(const GameData& data);

// Puts every class-wide selection value and single-instance reference of the game back to its
// value at launch, as a new run of the app would find them.
void ResetGameStatics();
