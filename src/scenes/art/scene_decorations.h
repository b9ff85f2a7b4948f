#pragma once
#include <vector>

#include "platform/objects.h"

namespace scene_art {
// The decorative groups of the dressed scenes, each with its rank: a group is shown while the
// scenery density is above its rank. Groups of scenes that have gone are forgotten.
class SceneDecorations {
public:
    // Adds a group, shown at once when `density` is above `rank`.
    void Add(GameObject* object, float rank, float density);
    // Shows or hides every live group to match the density.
    void Apply(float density);
    // The groups still alive.
    int count() const;
    void ForgetGone();

private:
    struct Entry {
        Ref<GameObject> object;
        float rank;
    };
    std::vector<Entry> entries_;
};
}  // namespace scene_art
