/*
 * Gathers the colours of a stable's horses and riders into two lists, in the stable's own order,
 * and looks one up by the number in an object's name.
 */
#include "scenes/art/art_palette.h"

#include "scenes/stable_data.h"

namespace scene_art {

ArtPalette ArtPalette::From(const StableData* stable) {
    ArtPalette p;
    if (stable) {
        for (const auto& h : stable->horses) p.coats.push_back(h.coat);
        for (const auto& r : stable->riders) p.jackets.push_back(r.jacket);
    }
    return p;
}

int ArtPalette::IndexInName(const std::string& name) {
    // Only digits straight after the first space count: "Horse 12 Star" gives 12, "Horse Star 2"
    // gives -1.
    const size_t sp = name.find(' ');
    if (sp == std::string::npos) return -1;
    int v = 0;
    size_t i = sp + 1;
    if (i >= name.size() || name[i] < '0' || name[i] > '9') return -1;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) v = v * 10 + (name[i] - '0');
    return v;
}

Color ArtPalette::Pick(const std::vector<Color>& list, const std::string& name, Color fallback) {
    const int i = IndexInName(name);
    // An index past the end of the list takes the fallback too, so an empty list needs no check of
    // its own.
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : fallback;
}

}  // namespace scene_art
