#pragma once
#include <string>

#include "scenes/art/dice.h"
#include "scenes/ring_area.h"

class GameObject;

namespace scene_art {
class SceneDecorations;

// What the models of one scene's dressing share: the ring the scene's course lies in, the dice
// that place the scenery the same way on every run, and the decorations with the density they
// are shown at.
struct DressContext {
    RingArea ring;
    Dice dice;
    SceneDecorations& decorations;
    float density;

    // A decorative group: hidden at lower quality levels according to its rank.
    GameObject* Decor(GameObject* parent, std::string name);
};
}  // namespace scene_art
