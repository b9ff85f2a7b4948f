/*
 * Creates the groups that scenery density can hide, and registers each with its random rank.
 */
#include "scenes/art/dress_context.h"

#include <utility>

#include "platform/objects.h"
#include "scenes/art/scene_decorations.h"

namespace scene_art {

GameObject* DressContext::Decor(GameObject* parent, std::string name) {
    GameObject* go = GameObject::Create(std::move(name), &parent->transform());
    // The rank takes one draw whatever the density, so a quality setting never moves the scenery.
    decorations.Add(go, dice.Next(), density);
    return go;
}

}  // namespace scene_art
