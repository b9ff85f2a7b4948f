/*
 * Maps sprite names to their art in one table shared by the whole process. Registering a name
 * again replaces its art, and looking up an unknown name gives null.
 */
#include "platform/sprite_library.h"

#include <algorithm>
#include <unordered_map>

namespace {
std::unordered_map<std::string, SpriteArt>& Library() {
    static std::unordered_map<std::string, SpriteArt> library;
    return library;
}
}  // namespace

void SpriteLibrary::Register(std::string name, SpriteArt art) { Library()[std::move(name)] = std::move(art); }

const SpriteArt* SpriteLibrary::Find(const std::string& name) {
    const auto& library = Library();
    const auto it = library.find(name);
    return it == library.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteLibrary::Names() {
    std::vector<std::string> names;
    for (const auto& [name, art] : Library()) names.push_back(name);
    // The hash map has no dependable order, so sorting keeps the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

void SpriteLibrary::Clear() { Library().clear(); }
