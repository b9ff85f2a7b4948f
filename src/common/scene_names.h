#pragma once
// The names the game's scenes and templates are registered and loaded by. The scene builders
// register them; the loader, the ride and the app load them.
namespace scene_names {
inline constexpr const char* kHome = "Home";
inline constexpr const char* kPlay = "PlayScene";
inline constexpr const char* kSceneLoaderTemplate = "SceneLoader";
inline constexpr const char* kAudioManagerTemplate = "AudioManager";
inline constexpr const char* kPickupEffectTemplate = "PickupEffect";
inline constexpr const char* kPlainDialogTemplate = "PlainDialog";
inline constexpr const char* kPlainLoadingTemplate = "PlainLoading";
}  // namespace scene_names
