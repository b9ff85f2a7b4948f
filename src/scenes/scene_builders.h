#pragma once
// The builders behind RegisterGameScenes, one file each. Only the scenes folder includes this.
#include <functional>
#include <memory>
#include <string>

#include "common/scene_names.h"
#include "platform/math.h"
#include "platform/objects.h"
#include "platform/scenes.h"
#include "platform/ui_build.h"
#include "scenes/course_data.h"
#include "scenes/stable_data.h"

class Button;
class Image;

struct GameData;

// Physics layers of the ride. Bars rest inside the hurdle's trigger volume and beside its wing
// stands, so the two layers must never meet, or a bar would knock itself down before any horse came.
// Scenery is what stops horses and the camera: the ring's boundary.
namespace ride_layers {
inline constexpr int kHurdle = 8;
inline constexpr int kBar = 9;
inline constexpr int kScenery = 10;
}  // namespace ride_layers

void BuildPlayScene(Scene& scene, const GameData& data);
void BuildHomeScene(Scene& scene, const GameData& data);
GameObject* BuildSceneLoaderTemplate(Scene& scene);
GameObject* BuildAudioManager(Scene& scene);
GameObject* BuildPickupEffectTemplate(Scene& scene);
// The ride's hoofbeats, surroundings and stings, with the clips the audio manager's template shares.
void AddRideSounds(GameObject* go);
GameObject* BuildPlainDialogTemplate(Scene& scene);
GameObject* BuildPlainLoadingTemplate(Scene& scene);

// A button that plays the click sound and then does what it is for, as every button of the game does.
// Actions that act on a component are bound with WeakCall, so that they stay safe when it goes.
Button* ClickButton(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size,
                    std::string label, std::function<void()> action);
// A click on `button` shows `panel` (nothing once the panel is gone). A panel's own close button
// hides it with WeakCall(panel, &GameObject::SetActive, false).
void OpenOnClick(Button* button, GameObject* panel);
// A panel that takes the whole screen on an opaque backdrop: nothing of the scene behind it shows
// through (the stable's horse cards, which stay up whatever panel is open), and it takes every tap.
Image* ScreenPanel(const Component* canvas, std::string name);
