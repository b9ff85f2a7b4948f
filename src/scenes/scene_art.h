#pragma once
// Dresses every scene as it is built, by what its objects are: horses get a jointed model with a
// HorseAnimator, riders a figure, hurdles stands, feet, flower boxes and shadows, pick-ups a glow
// and a spin, and the ride's environments their ground, fence, trees, stands and flowers. Headless
// runs have no art at all; simple parts a scene gives its objects are hidden where the art replaces
// them.
class Runtime;
class Scene;
struct StableData;

namespace SceneArt {
// Adds the dressing as a scene-built hook of the runtime, and registers the widgets' pictures. The stable's coats and jackets colour
// the horses ("Horse <i> ...") and riders ("Rider <i> ...") by the index in their names.
void Install(Runtime& runtime, const StableData* stable = nullptr);
void Dress(Scene& scene);
// Share of the decorative objects shown at a quality level (0 low, 1 medium, 2 high).
float SceneryDensity(int level);
// Shows or hides decorations of the running scenes to match the level, at once.
void ApplyQuality(int level);
// Decorations made for the scenes now loaded, shown or not.
int decorationCount();
}  // namespace SceneArt
