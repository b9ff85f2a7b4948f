#pragma once
// Dresses every scene as it is built, by what its objects are: horses get a jointed model with a
// HorseAnimator, riders a figure, hurdles stands, feet, flower boxes and shadows, pick-ups a glow
// and a spin, and the ride's environments their ground, fence, trees, stands and flowers. Headless
// runs have no art at all; simple parts a scene gives its objects are hidden where the art replaces
// them. The models are in scenes/art/, one file each.
#include <memory>

#include "scenes/art/art_palette.h"
#include "scenes/art/scene_decorations.h"

class Runtime;
class Scene;
class StableData;

class SceneArt {
public:
    // Adds the dressing as a scene-built hook of the runtime, which shares the art it gives, and
    // registers the widgets' pictures. The stable's coats and jackets colour the horses
    // ("Horse <i> ...") and riders ("Rider <i> ...") by the index in their names.
    static std::shared_ptr<SceneArt> Install(Runtime& runtime, const StableData* stable = nullptr);
    // Share of the decorative objects shown at a quality level (0 low, 1 medium, 2 high).
    static float SceneryDensity(int level);

    explicit SceneArt(const StableData* stable = nullptr);
    // Dresses the scene's objects, at the density of the current quality level. The ring is
    // fitted round the scene's hurdles and horses (the default ring when it has none).
    void Dress(Scene& scene);
    // Shows or hides decorations of the running scenes to match the level, at once.
    void ApplyQuality(int level);
    // Decorations made for the scenes now loaded, shown or not.
    int decorationCount() const;

private:
    scene_art::ArtPalette palette_;
    scene_art::SceneDecorations decorations_;
};
