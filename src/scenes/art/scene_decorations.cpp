/*
 * Keeps the list of decorative groups and switches them on or off by comparing rank with density.
 */
#include "scenes/art/scene_decorations.h"

#include <algorithm>

namespace scene_art {

void SceneDecorations::Add(GameObject* object, float rank, float density) {
    entries_.push_back({object, rank});
    // Ranks from the dice are at least 0 and below 1, so density 0 hides every such group and 1
    // shows them all.
    object->SetActive(rank < density);
}

void SceneDecorations::ForgetGone() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.object; }),
                   entries_.end());
}

void SceneDecorations::Apply(float density) {
    // Must run first, since the loop below uses each object without a check.
    ForgetGone();
    for (const Entry& e : entries_) e.object->SetActive(e.rank < density);
}

int SceneDecorations::count() const {
    int n = 0;
    // Skips groups that are gone but leaves them in the list, as a const method cannot erase them.
    for (const Entry& e : entries_)
        if (e.object) ++n;
    return n;
}

}  // namespace scene_art
