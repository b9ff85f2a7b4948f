#pragma once
// The pieces every model is built from: pivots, primitive parts, blob shadows, and the colours the
// models share.
#include <initializer_list>
#include <string>

#include "platform/math.h"
#include "platform/render.h"

class GameObject;

namespace scene_art {
inline const Color kWhite{0.95f, 0.95f, 0.93f, 1};
inline const Color kHoof{0.16f, 0.13f, 0.11f, 1};
inline const Color kTack{0.28f, 0.16f, 0.08f, 1};
inline const Color kSkin{0.93f, 0.76f, 0.62f, 1};
inline const Color kBoot{0.08f, 0.07f, 0.07f, 1};
inline const Color kBark{0.36f, 0.25f, 0.15f, 1};
inline const Color kLeaf{0.22f, 0.45f, 0.18f, 1};
inline const Color kFlowers[] = {{0.92f, 0.2f, 0.25f, 1}, {0.98f, 0.82f, 0.2f, 1}, {0.95f, 0.95f, 0.95f, 1},
                          {0.6f, 0.3f, 0.85f, 1},  {1.0f, 0.5f, 0.15f, 1}};
inline const Color kCrowd[] = {{0.85f, 0.2f, 0.2f, 1}, {0.2f, 0.35f, 0.8f, 1}, {0.95f, 0.85f, 0.3f, 1},
                        {0.9f, 0.9f, 0.9f, 1},  {0.25f, 0.6f, 0.3f, 1}, {0.5f, 0.3f, 0.6f, 1}};


GameObject* Pivot(GameObject* parent, std::string name, Vector3 at);
MeshRenderer* Part(GameObject* parent, const char* name, PrimitiveShape shape, Vector3 at, Vector3 size, Color color,
                   Vector3 euler = {});
MeshRenderer* BlobShadow(GameObject* parent, Vector3 at, Vector3 size, float alpha);
// Hides the simple parts that the art replaces; they stay for runs without a window. Gives the
// colour of the part named `colourOf`, or the fallback.
Color HidePlainParts(GameObject* go, std::initializer_list<const char*> names, const char* colourOf, Color fallback);
}  // namespace scene_art
