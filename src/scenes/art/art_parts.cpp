/*
 * Builds the child objects that the models are made of and switches off the simple parts they
 * replace. Part hands back the renderer, so a caller can go on to set its pattern, texture or
 * shadow flags.
 */
#include "scenes/art/art_parts.h"

#include <algorithm>
#include <utility>

#include "platform/objects.h"

namespace scene_art {

GameObject* Pivot(GameObject* parent, std::string name, Vector3 at) {
    GameObject* go = GameObject::Create(std::move(name), &parent->transform());
    go->transform().SetLocalPosition(at);
    return go;
}

MeshRenderer* Part(GameObject* parent, const char* name, PrimitiveShape shape, Vector3 at, Vector3 size, Color color,
                   Vector3 euler) {
    return AddMeshPart(parent, name, shape, at, size, color, Quaternion::Euler(euler.x, euler.y, euler.z));
}

MeshRenderer* BlobShadow(GameObject* parent, Vector3 at, Vector3 size, float alpha) {
    // The alpha is the strength of the shadow; unlit keeps the lighting from changing it.
    MeshRenderer* m = Part(parent, "Shadow", PrimitiveShape::Disc, at, size, {0, 0, 0, alpha});
    m->unlit = true;
    m->texture = SurfaceTexture::Blob;
    m->castShadows = false;
    return m;
}

Color HidePlainParts(GameObject* go, std::initializer_list<const char*> names, const char* colourOf, Color fallback) {
    Color c = fallback;
    // Goes through the direct children only. Just the renderer is disabled, so the object and its
    // other components stay as they were. If several children bear the name in `colourOf`, the
    // last one with a renderer gives the colour.
    for (Transform* child : go->transform().children()) {
        GameObject* part = child->gameObject();
        const bool listed = std::any_of(names.begin(), names.end(), [&](const char* n) { return part->name() == n; });
        if (!listed) continue;
        if (auto* m = part->GetComponent<MeshRenderer>()) {
            if (part->name() == colourOf) c = m->color;
            m->SetEnabled(false);
        }
    }
    return c;
}

}  // namespace scene_art
