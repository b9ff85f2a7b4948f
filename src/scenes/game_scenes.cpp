/*
 * Connects the shipped data to the scenes built from it. LoadGameData has to come first, because
 * RegisterGameScenes needs its result; the registered functions then pass that same data to the
 * scene builders. ResetGameStatics stands apart and clears what the game's classes hold between
 * runs.
 */
#include "scenes/game_scenes.h"

#include <memory>

#include "levelplay/ride_recorder.h"
#include "platform/files.h"
#include "levelplay/course_plan.h"
#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "levelplay/navigation_guide.h"
#include "platform/scenes.h"
#include "progression/chapter_selection.h"
#include "progression/home_camera.h"
#include "progression/rider_selection.h"
#include "online/version_manager.h"
#include "shell/audio_manager.h"
#include "shell/scene_loader.h"
#include "shell/splash_screen.h"
#include "scenes/scene_builders.h"

std::optional<GameData> LoadGameData(const std::filesystem::path& folder, std::string& error) {
    // Courses come first: when both files are faulty, only the fault in this one is reported.
    auto courses = CourseData::Load(folder / CourseData::kFileName, error);
    if (!courses) return std::nullopt;
    auto stable = StableData::Load(folder / StableData::kFileName, error);
    if (!stable) return std::nullopt;
    return GameData{std::move(*courses), std::move(*stable)};
}

void RegisterGameScenes(const GameData& data) {
    // Both scene functions hold this one constant copy through the shared pointer, so it outlives
    // the call and the caller's `data` may go away.
    auto shared = std::make_shared<const GameData>(data);
    SceneManager::RegisterScene(scene_names::kHome, [shared](Scene& s) { BuildHomeScene(s, *shared); });
    SceneManager::RegisterScene(scene_names::kPlay, [shared](Scene& s) { BuildPlayScene(s, *shared); });
    Templates::Register(scene_names::kSceneLoaderTemplate, BuildSceneLoaderTemplate);
    Templates::Register(scene_names::kAudioManagerTemplate, BuildAudioManager);
    Templates::Register(scene_names::kPickupEffectTemplate, BuildPickupEffectTemplate);
    Templates::Register(scene_names::kPlainDialogTemplate, BuildPlainDialogTemplate);
    Templates::Register(scene_names::kPlainLoadingTemplate, BuildPlainLoadingTemplate);
}

// The classes keep their own statics, so one that gains such state needs a line here, or its value
// carries over.
void ResetGameStatics() {
    GameManager::ResetStatics();
    DataFiles::ClearMemory();  // the small files of a run without a data folder: best rounds, recordings
    GameUI::ResetStatics();
    NavigationGuide::ResetStatics();
    RideRecorder::ResetStatics();
    CoursePlan::ResetStatics();
    HomeCamera::ResetStatics();
    RiderSelection::ResetStatics();
    AudioManager::ResetStatics();
    SceneLoader::ResetStatics();
    ChapterSelection::ResetStatics();
    SplashScreen::ResetStatics();
    VersionManager::ResetStatics();
}
