/*
 * Keeps one list per type of the enabled cameras, lights and mesh renderers, and answers from
 * those lists which camera and light are the main ones and which meshes there are to draw.
 * Components enter in OnEnable and leave in OnDisable or, at the latest, in their destructor. It
 * also holds the camera's view, projection and screen mapping.
 */
#include "platform/render.h"

#include <algorithm>

namespace {
// Each T gets its own list, built on first use.
template <class T>
std::vector<T*>& Registry() {
    static std::vector<T*> v;
    return v;
}
template <class T>
void Enlist(T* c) {
    auto& v = Registry<T>();
    if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
}
template <class T>
void Delist(T* c) {
    // Does nothing when the pointer isn't listed, so OnDisable and the destructor can both call
    // it. The order of the rest is kept.
    auto& v = Registry<T>();
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}
}  // namespace

// ---- Camera ---------------------------------------------------------------------------------------

Matrix4x4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    const Vector3 eye = t.position();
    return Matrix4x4::LookAtView(eye, eye + t.forward(), t.up());
}

Matrix4x4 Camera::ProjectionMatrix(float aspect) const {
    return Matrix4x4::Perspective(fieldOfView, aspect > 0 ? aspect : 1.0f, nearClip, farClip);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, int screenWidth, int screenHeight) const {
    // With a width of 800, clip.x / w = 0.5 gives 0.75 * 800 = 600. The third value is the negated
    // view z, and a w of 0 is replaced to avoid dividing by it.
    const float aspect = screenHeight > 0 ? static_cast<float>(screenWidth) / static_cast<float>(screenHeight) : 1.0f;
    const Vector4 view = ViewMatrix() * Vector4{world, 1.0f};
    const Vector4 clip = ProjectionMatrix(aspect) * view;
    const float w = clip.w != 0.0f ? clip.w : 1e-6f;
    return {(clip.x / w * 0.5f + 0.5f) * static_cast<float>(screenWidth),
            (clip.y / w * 0.5f + 0.5f) * static_cast<float>(screenHeight), -view.z};
}

// The greatest depth wins; on a tie the camera enabled first stays. Null when there is none.
Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : Registry<Camera>())
        if (!c->destroyed() && (!best || c->depth > best->depth)) best = c;
    return best;
}

void Camera::OnEnable() { Enlist(this); }
void Camera::OnDisable() { Delist(this); }
Camera::~Camera() { Delist(this); }

// ---- Light ----------------------------------------------------------------------------------------

Light* Light::main() {
    // The light enabled longest ago wins.
    for (Light* l : Registry<Light>())
        if (!l->destroyed()) return l;
    return nullptr;
}

void Light::OnEnable() { Enlist(this); }
void Light::OnDisable() { Delist(this); }
Light::~Light() { Delist(this); }

// ---- MeshRenderer ---------------------------------------------------------------------------------

void MeshRenderer::OnEnable() { Enlist(this); }
void MeshRenderer::OnDisable() { Delist(this); }
MeshRenderer::~MeshRenderer() { Delist(this); }

void RenderScene::CollectMeshes(std::vector<const MeshRenderer*>& out) {
    out.clear();
    for (const MeshRenderer* m : Registry<MeshRenderer>())
        if (!m->destroyed()) out.push_back(m);
}

size_t RenderScene::meshCount() { return Registry<MeshRenderer>().size(); }

MeshRenderer* AddMeshPart(GameObject* parent, std::string name, PrimitiveShape shape, Vector3 localPosition,
                          Vector3 localScale, Color color, Quaternion localRotation) {
    GameObject* part = GameObject::Create(std::move(name), &parent->transform());
    // Placed before the renderer is added, so its OnEnable already sees the final transform; shape
    // and color follow after.
    part->transform().SetLocalPosition(localPosition);
    part->transform().SetLocalRotation(localRotation);
    part->transform().SetLocalScale(localScale);
    auto* mesh = part->AddComponent<MeshRenderer>();
    mesh->shape = shape;
    mesh->color = color;
    return mesh;
}
