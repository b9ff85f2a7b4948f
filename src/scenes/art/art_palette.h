#pragma once
#include <string>
#include <vector>

#include "platform/math.h"

class StableData;

namespace scene_art {
// The stable's coats and jackets, by the index a horse or rider carries in its name.
struct ArtPalette {
    std::vector<Color> coats, jackets;

    // Empty without a stable: every model then takes its fallback colour.
    static ArtPalette From(const StableData* stable);
    // "Horse 2 Name" -> 2; -1 when the name carries no index.
    static int IndexInName(const std::string& name);
    // The colour of the list at the name's index, or the fallback.
    static Color Pick(const std::vector<Color>& list, const std::string& name, Color fallback);
};
}  // namespace scene_art
